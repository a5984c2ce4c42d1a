# cmake -DSOURCE=<station_files> -DDEST=<program folder> -P copy_station_files.cmake
#
# Templates are brought up to date. INI files are copied only when missing:
# the station writes its settings into them. Settings files are readable by
# their owner only (config.ini holds the data-file password).
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
  get_filename_component(folder "${DEST}/${file}" DIRECTORY)
  if(file MATCHES "\\.ini$")
    if(NOT EXISTS "${DEST}/${file}")
      file(COPY "${SOURCE}/${file}" DESTINATION "${folder}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
  else()
    file(COPY "${SOURCE}/${file}" DESTINATION "${folder}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()

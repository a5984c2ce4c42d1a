# cmake -DSOURCE=<station_files> [-DOVERLAY=<folder>] -DDEST=<program folder> -P copy_station_files.cmake
#
# Templates are brought up to date. INI files are copied only when missing:
# the station writes its settings into them. Settings files are readable by
# their owner only (config.ini holds the data-file password). A file of the
# OVERLAY folder (the older build's templates) takes the place of the file of
# the same name in SOURCE.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
if(OVERLAY)
  file(GLOB_RECURSE overlaid RELATIVE "${OVERLAY}" "${OVERLAY}/*")
  list(APPEND files ${overlaid})
  list(REMOVE_DUPLICATES files)
endif()
foreach(file IN LISTS files)
  set(from "${SOURCE}/${file}")
  if(OVERLAY AND EXISTS "${OVERLAY}/${file}")
    set(from "${OVERLAY}/${file}")
  endif()
  get_filename_component(folder "${DEST}/${file}" DIRECTORY)
  if(file MATCHES "\\.ini$")
    if(NOT EXISTS "${DEST}/${file}")
      file(COPY "${from}" DESTINATION "${folder}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
  else()
    file(COPY "${from}" DESTINATION "${folder}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()

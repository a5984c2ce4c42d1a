// Small file helpers for the INI tests.
#pragma once

#include <QTemporaryDir>

#include "testing/test_files.h"

namespace ini_test {

using test_files::folder_entries;
using test_files::read_bytes;
using test_files::write_bytes;

}  // namespace ini_test

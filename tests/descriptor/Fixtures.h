#pragma once
#include "testsupport/TempFiles.h"

using rvt::test::IsRoot;
using rvt::test::ReadBytes;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

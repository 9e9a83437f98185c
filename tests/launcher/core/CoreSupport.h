#pragma once
// Fixtures for the tests of the launcher's core: scratch folders, the fakes
// of the desktop services, and comparing what the core gives back.
#include <QChar>
#include <QColor>
#include <QString>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/Fakes.h"
#include "testsupport/TempFiles.h"

namespace rvt::launcher::test {

namespace fs = std::filesystem;

using rvt::test::ScopedCwd;
using rvt::test::ScopedEnv;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

// A description's text as the box gives it back: lines within a block are
// joined by line separators, which read as line breaks.
inline QString PlainText(QString text) { return text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n')); }

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& p) const {
        return p.param.name;
    }
};

// Two colours within `tolerance` of each other in every channel.
inline bool Near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace rvt::launcher::test

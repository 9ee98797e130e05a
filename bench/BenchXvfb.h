#pragma once

// The private Xvfb of the benchmarks that start real programs, started once and shared: its display
// name, empty when Xvfb cannot run.

#include "tests/support/XvfbServer.h"

#include <string>

inline const std::string& BenchDisplay() {
    static kw::test::XvfbServer server("1280x1024x24", {"-wr"});
    static const std::string name = server.Display() ? server.Display() : "";
    return name;
}

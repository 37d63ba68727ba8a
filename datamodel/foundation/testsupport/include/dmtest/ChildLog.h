#pragma once
// Log lines as a deliverable writes them: one test of the running test program is run again as
// the document processor ("qelkpx2dp") beside the logging library, and its log file is read.
#include <string>
#include <vector>

namespace plat::test {
class TempRoot;
}

namespace dmtest {

// Copies this program and the logging library into <root>/bin, runs the test named by
// `gtestFilter` there with `environment` ("NAME=value ", telling the test it is the child run)
// at log level `level`, and gives the lines of <root>/tmp/qel_kpx2.log as " <component> text"
// (the time stamp cut off, UTF-16 read by iconv). {"<child failed>"} when the child failed; no
// lines when it logged nothing.
std::vector<std::string> ChildLogLines(const plat::test::TempRoot& root, const std::string& environment,
    const std::string& gtestFilter, int level = 3);

} // namespace dmtest

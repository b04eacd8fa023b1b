// sanitized.sh, which runs every test process: a sanitizer's own crash at
// exit is run again, anything it reports fails as it did.
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const fs::path kRunner = fs::path(TEST_SOURCE_DIR) / "support" / "sanitized.sh";

// A missing file gives an empty string: the stream fails to open, nothing is copied, and no error
// is raised. runProgram counts on this for its run count.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The tracer's crash as LeakSanitizer prints it.
const std::string kToolFault =
    "echo 'Tracer caught signal 11: addr=0x0 pc=0x7f0000001000 sp=0x7f0000002000' >&2\n"
    "echo '==41==LeakSanitizer has encountered a fatal error.' >&2\n"
    "echo '==41==HINT: For debugging, try setting environment variable "
    "LSAN_OPTIONS=verbosity=1:log_threads=1' >&2\n"
    "exit 1\n";

// The defaults mark what was not observed: status stays -1 when the command did not exit normally,
// and runs is 0 when the program kept no count file.
struct Outcome {
    int status = -1;
    int runs = 0;
    std::string out, err;
};

class SanitizedRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, so it needs a string it may change;
        // dir_ is set only once that has worked.
        std::string tmpl = (fs::temp_directory_path() / "sanitized-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }

    // Runs `command` through the runner; `command` may read $RUN, this run's number.
    Outcome run(const std::string& command, const std::string& options = "") {
        const fs::path program = dir_ / "program.sh";
        // Each retry is a new process, so the run number has to live in a file. On the first run
        // cat fails, echo gives 0 and RUN becomes 1; the second run reads 1 and writes 2. The
        // unnamed stream closes at the end of this statement, so the script is complete on disk
        // before it is started.
        std::ofstream(program) << "#!/bin/sh\nRUN=$(( $(cat '" << (dir_ / "runs").string()
                               << "' 2>/dev/null || echo 0) + 1 ))\necho $RUN >'" << (dir_ / "runs").string()
                               << "'\n"
                               << command;
        // A file made by ofstream has no execute permission, and the script is started by its
        // path.
        fs::permissions(program, fs::perms::owner_all);
        return runProgram(options + " '" + program.string() + "'");
    }

    // The argument is shell text, not a path: the caller quotes the program's name and may put
    // options before it or arguments after it.
    Outcome runProgram(const std::string& program) {
        // The redirections apply to the runner, so out and err hold what it passes on, which can
        // be less than what the program's runs printed in total.
        const std::string cmd = "'" + kRunner.string() + "' " + program + " >'" + (dir_ / "out").string() +
                                "' 2>'" + (dir_ / "err").string() + "'";
        const int rc = std::system(cmd.c_str());
        Outcome o;
        // system() returns a wait status, not the exit code: on Linux, exit 3 comes back as 768,
        // and WEXITSTATUS turns that into 3.
        o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        o.runs = std::atoi(readFile(dir_ / "runs").c_str());
        o.out = readFile(dir_ / "out");
        o.err = readFile(dir_ / "err");
        return o;
    }

    fs::path dir_;
};

// One row of the table: the shell commands to run, with the exit status and number of runs they
// must lead to. The text in what also becomes the test's name, so it must differ between rows.
struct Case {
    const char* what;
    std::string command;
    int status, runs;
};

// GoogleTest finds this by argument lookup and prints the description instead of the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SanitizedRunCases : public SanitizedRun, public ::testing::WithParamInterface<Case> {};

TEST_P(SanitizedRunCases, ExitStatusAndRuns) {
    const Case& c = GetParam();
    const Outcome o = run(c.command);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.runs, c.runs) << o.err;
}

// Unlike kToolFault this text does not exit, so a case can add its own ending: a plain exit 1 or
// the tool's fault.
const std::string kLeakReport =
    "echo '==41==ERROR: LeakSanitizer: detected memory leaks' >&2\n"
    "echo 'SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).' >&2\n";

// Only a tool fault with nothing else reported is run again, and the third such run is the last,
// hence status 1 after 3 runs. A leak, a failed test or a runtime error printed before the same
// fault must end after 1 run, or a retry could hide a real finding.
INSTANTIATE_TEST_SUITE_P(
    Table, SanitizedRunCases,
    ::testing::Values(
        Case{"a clean run", "echo fine\n", 0, 1},
        Case{"a tool fault, then a clean run", "[ $RUN -gt 1 ] && exit 0\n" + kToolFault, 0, 2},
        Case{"a tool fault on every run", kToolFault, 1, 3},
        Case{"a leak report", kLeakReport + "exit 1\n", 1, 1},
        Case{"a leak report, then the fatal error", kLeakReport + kToolFault, 1, 1},
        Case{"a failed test, then the fatal error", "echo '[  FAILED  ] A.B'\n" + kToolFault, 1, 1},
        Case{"undefined behaviour, then the fatal error",
             "echo 'x.cpp:3:5: runtime error: signed integer overflow' >&2\n" + kToolFault, 1, 1},
        Case{"an ordinary failure", "echo 'no such file' >&2\nexit 3\n", 3, 1}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "a clean run" becomes
        // "a_clean_run".
        std::string name;
        for (char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(SanitizedRun, OnlyTheLastRunsOutputIsPassedOnAfterANote) {
    // Run 1 prints its line and then faults; run 2 takes the braces and exits before it reaches
    // either.
    const Outcome o =
        run("[ $RUN -gt 1 ] && { echo \"run $RUN out\"; echo \"run $RUN err\" >&2; exit 0; }\n"
            "echo 'run 1 out'\n" +
            kToolFault);
    // The whole text is compared, so any trace of run 1 fails here.
    EXPECT_EQ(o.out, "run 2 out\n");
    EXPECT_THAT(o.err, HasSubstr("LeakSanitizer failed by itself (no report) in 1 earlier run(s)"));
    EXPECT_THAT(o.err, HasSubstr("run 2 err"));
    EXPECT_THAT(o.err, Not(HasSubstr("Tracer caught signal")));
}

TEST_F(SanitizedRun, QuietLeavesTheProgramsOwnOutputAlone) {
    // The exact comparison of err below is what shows that --quiet drops the note about the
    // earlier run.
    const Outcome o = run("[ $RUN -gt 1 ] && { echo only >&2; exit 0; }\n" + kToolFault, "--quiet");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "only\n");
}

#if defined(__SANITIZE_ADDRESS__)
// The real thing: a program built like the game, leaking one block.
TEST_F(SanitizedRun, ARealLeakStillFailsAndACleanProgramPasses) {
    // The quotes close around the path alone, so " leak" can be added as a separate argument. The
    // probe keeps no run count, so only status and output are checked.
    const std::string probe = "'" + (fs::path(TEST_BINARY_DIR) / "leak_probe").string() + "'";
    const Outcome clean = runProgram(probe);
    EXPECT_EQ(clean.status, 0) << clean.err;
    const Outcome leak = runProgram(probe + " leak");
    EXPECT_NE(leak.status, 0);
    EXPECT_THAT(leak.err, HasSubstr("ERROR: LeakSanitizer: detected memory leaks"));
    EXPECT_THAT(leak.err, Not(HasSubstr("failed by itself")));
}
#endif

}  // namespace

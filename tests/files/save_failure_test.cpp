// A save that fails keeps the old file: a directory in the file's place, a
// directory that does not exist, a write that runs out of room part-way, a
// file that may not be written. A save follows symbolic links and clears
// away what killed saves left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "document_sample.h"
#include "files/document_file.h"
#include "files/smf_writer.h"
#include "files_test_util.h"

namespace kadenzo {
namespace {

struct Saver {
    const char* what;
    std::function<int(Context&, const char*)> save;
};

const Saver kSavers[] = {
    {"document", [](Context& ctx, const char* name) {
         test::set_name(ctx.settings.file_name, name);
         return k_save_file(ctx);
     }},
    {"score", [](Context& ctx, const char* name) {
         test::set_name(ctx.settings.score_file_name, name);
         return k_save_score(ctx);
     }},
    {"notepad", [](Context& ctx, const char* name) { return k_save_notepad(ctx, name); }},
    {"midi", [](Context& ctx, const char* name) { return save_midi(ctx, 0, name); }},
};

void PrintTo(const Saver& saver, std::ostream* out) { *out << saver.what; }

class SaveFailureTest : public ::testing::TestWithParam<Saver> {
protected:
    test::ScratchDir dir;
    std::unique_ptr<Context> ctx = test::make_context();
    const std::vector<uint8_t> old_bytes{'o', 'l', 'd'};

    void SetUp() override {
        test::fill_document(*ctx);
        for (auto& line : ctx->notepad) line.fill('x'), line.back() = '\0';
    }
    // Only the files the test made are left: no temporary file stays behind.
    void expect_only(const std::vector<std::string>& names) {
        std::vector<std::string> entries = dir.entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, names);
    }
};

TEST_P(SaveFailureTest, ADirectoryWhereTheFileShouldBeIsNotReplaced) {
    ASSERT_EQ(::mkdir("taken", 0755), 0);
    test::write_bytes("taken/inside", old_bytes);
    EXPECT_EQ(GetParam().save(*ctx, "taken"), 1);
    EXPECT_EQ(test::read_bytes("taken/inside"), old_bytes);
    expect_only({"taken"});
}

TEST_P(SaveFailureTest, AMissingDirectoryGivesOne) {
    EXPECT_EQ(GetParam().save(*ctx, "nowhere/file"), 1);
    expect_only({});
}

TEST_P(SaveFailureTest, AWriteThatFailsPartWayKeepsTheOldFile) {
    test::write_bytes("work", old_bytes);
    // Files may grow to 512 bytes only; the write past that fails (EFBIG)
    // instead of raising the signal.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = GetParam().save(*ctx, "work");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(test::read_bytes("work"), old_bytes);
    expect_only({"work"});
}

TEST_P(SaveFailureTest, ASuccessfulSaveReplacesTheFileAndKeepsItsPermissions) {
    test::write_bytes("work", old_bytes);
    ASSERT_EQ(::chmod("work", 0640), 0);
    EXPECT_EQ(GetParam().save(*ctx, "work"), 0);
    EXPECT_GT(test::read_bytes("work").size(), 2000u);
    struct stat st {};
    ASSERT_EQ(::stat("work", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    expect_only({"work"});
}

// A name that is a symbolic link (here a chain of two, the second relative
// to its own directory): the file at its end is replaced, the links stay.
TEST_P(SaveFailureTest, ASaveThroughSymbolicLinksReplacesTheFileAtTheirEnd) {
    ASSERT_EQ(::mkdir("real", 0755), 0);
    test::write_bytes("real/work", old_bytes);
    ASSERT_EQ(::symlink("work", "real/link"), 0);
    ASSERT_EQ(::symlink("real/link", "link"), 0);
    EXPECT_EQ(GetParam().save(*ctx, "link"), 0);
    for (const char* name : {"link", "real/link"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(name, &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_GT(test::read_bytes("real/work").size(), 2000u);
    expect_only({"link", "real"});
}

// A file that may not be opened for writing is not replaced, even though
// the directory would allow the rename. Run as another user when the test
// runs as root, for whom every file may be opened.
TEST_P(SaveFailureTest, AFileThatMayNotBeWrittenIsRefused) {
    test::write_bytes("locked", old_bytes);
    int result = -1;
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod("locked", 0444), 0);
        result = GetParam().save(*ctx, "locked");
    } else {
        ASSERT_EQ(::chmod(".", 0777), 0);  // nobody may create the temporary file here
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            ::_exit(GetParam().save(*ctx, "locked"));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(test::read_bytes("locked"), old_bytes);
    expect_only({"locked"});
}

// Temporary files of saves killed half-way go at the next save of that name;
// files of a process that still runs, and every other name, stay.
TEST_P(SaveFailureTest, LeftoversOfKilledSavesOfTheSameNameAreRemoved) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> kept = {"other." + dead + "-0.tmp", "work." + dead + "-0.tmp.bak",
                                           "work." + dead + "-x.tmp", "work.x" + dead + "-0.tmp",
                                           "work." + alive + "-0.tmp", "work"};
    for (const std::string& name : kept) test::write_bytes(name, old_bytes);
    for (const std::string& name : {"work." + dead + "-0.tmp", "work." + dead + "-17.tmp"})
        test::write_bytes(name, old_bytes);
    EXPECT_EQ(GetParam().save(*ctx, "work"), 0);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    expect_only(expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFailureTest, ::testing::ValuesIn(kSavers),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kadenzo

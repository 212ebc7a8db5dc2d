// A save that fails keeps the old file: a directory in the file's place, a
// directory that does not exist, and a write that runs out of room part-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

INSTANTIATE_TEST_SUITE_P(Files, SaveFailureTest, ::testing::ValuesIn(kSavers),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kadenzo

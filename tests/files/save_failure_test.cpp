// A save that fails keeps the old file: a directory in the file's place, a
// directory that does not exist, a write that runs out of room part-way, a
// file that may not be written. A save follows symbolic links and clears
// away what killed saves left behind. Every writer, the WAV file's too,
// replaces only a regular file with one name or what a link leads to, never
// a pipe or a device, looks again just before it replaces it, and leaves the
// file its owner, group and permissions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/file_access.h"
#include "document_sample.h"
#include "drivers/wavfile/wav_writer.h"
#include "formats/document_file.h"
#include "formats/kit_file.h"
#include "formats/smf_writer.h"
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

// The writers with the kit and the WAV file (the render's and the WAV
// driver's writer) besides.
std::vector<Saver> all_writers() {
    std::vector<Saver> all(std::begin(kSavers), std::end(kSavers));
    all.push_back({"kit", [](Context& ctx, const char* name) {
                       test::set_name(ctx.settings.kit_file_name, name);
                       return kit_save(ctx, 0);
                   }});
    all.push_back({"wav", [](Context&, const char* name) {
                       drivers::WavWriter wav;
                       std::string error;
                       const std::vector<float> frames(2 * 1000, 0.25f);
                       const bool ok = wav.open(name, 48000, 2, error) && wav.write(frames.data(), 1000) && wav.close();
                       return ok ? 0 : 1;
                   }});
    return all;
}

// A Unix socket: a file that is neither regular nor a directory, where a
// device node cannot be made.
void make_socket(const char* name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

struct TargetKind {
    const char* what;
    std::function<void()> make;  // makes "target" (and what it leads to)
    bool replaced;               // else refused, and left as it was
    bool as_other_user = false;  // run the save as another user where the test is root
};

// "target" is made of each kind and saved by each writer: only a regular
// file, or a link leading to one (or to nothing yet), is written; a pipe, a
// device, a socket, a read-only file and a looping link are refused with
// everything left as it was (the pipe would otherwise have been replaced by
// a plain file, and a device node too when run as root).
TEST(SaveTargetTest, OnlyARegularFileOrALinkToOneIsReplaced) {
    const std::vector<uint8_t> old_bytes{'o', 'l', 'd'};
    const std::vector<TargetKind> kinds = {
        {"regular file", [&] { test::write_bytes("target", old_bytes); }, true},
        {"read-only file", [&] {
             test::write_bytes("target", old_bytes);
             ASSERT_EQ(::chmod("target", 0444), 0);
         }, false, true},
        {"link", [&] {
             test::write_bytes("file", old_bytes);
             ASSERT_EQ(::symlink("file", "target"), 0);
         }, true},
        {"dangling link", [] { ASSERT_EQ(::symlink("file", "target"), 0); }, true},
        {"looping link", [] { ASSERT_EQ(::symlink("target", "target"), 0); }, false},
        {"pipe", [] { ASSERT_EQ(::mkfifo("target", 0644), 0); }, false},
        {"link to a pipe", [] {
             ASSERT_EQ(::mkfifo("file", 0644), 0);
             ASSERT_EQ(::symlink("file", "target"), 0);
         }, false},
        {"device node", [] {
             if (::mknod("target", S_IFCHR | 0666, ::makedev(1, 3)) != 0) make_socket("target");
         }, false},
    };
    for (const Saver& writer : all_writers()) {
        for (const TargetKind& kind : kinds) {
            SCOPED_TRACE(std::string(writer.what) + " over a " + kind.what);
            test::ScratchDir dir;
            auto ctx = test::make_context();
            test::fill_document(*ctx);
            kind.make();
            struct stat before {};
            ASSERT_EQ(::lstat("target", &before), 0);
            const std::vector<std::string> names = dir.entries();
            int result = -1;
            if (kind.as_other_user && ::geteuid() == 0) {
                ASSERT_EQ(::chmod(".", 0777), 0);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
                    ::_exit(writer.save(*ctx, "target"));
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                result = writer.save(*ctx, "target");
            }
            struct stat after {};
            ASSERT_EQ(::lstat("target", &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);  // a link stays a link
            if (kind.replaced) {
                EXPECT_EQ(result, 0);
                struct stat end {};
                ASSERT_EQ(::stat("target", &end), 0);
                EXPECT_TRUE(S_ISREG(end.st_mode));
                EXPECT_GT(end.st_size, 3);  // the writer's bytes, not the old ones
            } else {
                EXPECT_EQ(result, 1);
                if (S_ISREG(after.st_mode)) {
                    EXPECT_EQ(test::read_bytes("target"), old_bytes);
                }
            }
            std::vector<std::string> now = dir.entries();
            std::vector<std::string> expected = names;
            if (kind.replaced && std::find(names.begin(), names.end(), "file") == names.end() &&
                S_ISLNK(before.st_mode))
                expected.push_back("file");  // the file a dangling link named
            std::sort(now.begin(), now.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(now, expected);  // and no temporary file left
        }
    }
}

// Runs `body` as the user nobody in a child process when the test runs as
// root, else in this process: its result, or -1 when the child failed.
int as_nobody(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Root saves a file of another user (nobody:nogroup 0640, which root may
// write): every writer leaves it that user's, with its permissions.
TEST(SaveTargetTest, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (const Saver& writer : all_writers()) {
        SCOPED_TRACE(writer.what);
        test::ScratchDir dir;
        auto ctx = test::make_context();
        test::fill_document(*ctx);
        test::write_bytes("target", {'o', 'l', 'd'});
        ASSERT_EQ(::chown("target", 65534, 65534), 0);
        ASSERT_EQ(::chmod("target", 02640), 0);  // the set-group-id bit too, which a change of owner clears
        EXPECT_EQ(writer.save(*ctx, "target"), 0);
        struct stat st {};
        ASSERT_EQ(::stat("target", &st), 0);
        EXPECT_GT(st.st_size, 3);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 02640u);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"target"});
    }
}

// Someone who may write another user's file but cannot give a file away
// (not root) does not replace it: it would become theirs.
TEST(SaveTargetTest, AFileWhoseOwnerCannotBeKeptIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user that this one may write";
    test::ScratchDir dir;
    test::write_bytes("target", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod("target", 0666), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    const int refused = as_nobody([] {
        std::string error;
        const bool ok = replace_file_bytes("target", std::vector<uint8_t>{'n', 'e', 'w'}, &error);
        return !ok && error == "can't keep the file's owner and group: " + std::string(std::strerror(EPERM)) ? 0 : 1;
    });
    EXPECT_EQ(refused, 0);
    struct stat st {};
    ASSERT_EQ(::stat("target", &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(test::read_bytes("target"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"target"});
}

// A file with a second name (a hard link): a rename would leave the other
// name with the old content, so every writer refuses, saying why, and both
// names keep the one file.
TEST(SaveTargetTest, AFileWithOtherNamesIsRefusedAndBothNamesKeepTheOneFile) {
    const std::vector<uint8_t> old_bytes{'o', 'l', 'd'};
    for (const Saver& writer : all_writers()) {
        SCOPED_TRACE(writer.what);
        test::ScratchDir dir;
        auto ctx = test::make_context();
        test::fill_document(*ctx);
        test::write_bytes("target", old_bytes);
        ASSERT_EQ(::link("target", "other"), 0);
        EXPECT_EQ(writer.save(*ctx, "target"), 1);
        struct stat target {}, other {};
        ASSERT_EQ(::stat("target", &target), 0);
        ASSERT_EQ(::stat("other", &other), 0);
        EXPECT_EQ(target.st_ino, other.st_ino);
        EXPECT_EQ(test::read_bytes("other"), old_bytes);
        std::vector<std::string> names = dir.entries();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"other", "target"}));
    }
    test::ScratchDir dir;
    test::write_bytes("target", old_bytes);
    ASSERT_EQ(::link("target", "other"), 0);
    std::string error;
    EXPECT_FALSE(replace_file_bytes("target", std::vector<uint8_t>{'n', 'e', 'w'}, &error));
    EXPECT_EQ(error, "the file has other names (hard links), which would keep the old content");
}

// The target is looked at again when the new file is committed: one that
// has been swapped meanwhile for something that may not be replaced stays,
// the new file goes, and the reason is given. A regular file in its place
// is replaced.
TEST(ReplacingFileTest, ATargetSwappedBeforeTheCommitIsLookedAtAgain) {
    const struct {
        const char* what;
        std::function<void()> swap;  // makes "target" anew
        std::string error;           // "" = replaced
    } cases[] = {
        {"a named pipe", [] { ASSERT_EQ(::mkfifo("target", 0644), 0); }, "not a regular file"},
        {"a directory", [] { ASSERT_EQ(::mkdir("target", 0755), 0); }, std::strerror(EISDIR)},
        {"a file with a second name", [] {
             test::write_bytes("target", {'t', 'w', 'o'});
             ASSERT_EQ(::link("target", "other"), 0);
         }, "the file has other names (hard links), which would keep the old content"},
        {"another regular file", [] { test::write_bytes("target", {'t', 'w', 'o'}); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        test::write_bytes("target", {'o', 'l', 'd'});
        ReplacingFile file;
        ASSERT_TRUE(file.open("target")) << file.error();
        ASSERT_TRUE(file.write(std::vector<uint8_t>{'n', 'e', 'w'}));
        ASSERT_EQ(::unlink("target"), 0);
        c.swap();
        struct stat before {};
        ASSERT_EQ(::lstat("target", &before), 0);
        EXPECT_EQ(file.commit(), c.error.empty());
        EXPECT_EQ(file.error(), c.error);
        struct stat after {};
        ASSERT_EQ(::lstat("target", &after), 0);
        if (c.error.empty()) {
            EXPECT_EQ(test::read_bytes("target"), (std::vector<uint8_t>{'n', 'e', 'w'}));
        } else {
            EXPECT_EQ(after.st_ino, before.st_ino);  // the very thing swapped in
        }
        for (const std::string& name : dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace kadenzo

// What every item that reads a file says of a path that is no regular file
// it may read: a FIFO (with no writer: the item must not wait for one), a
// folder, a device, a missing file and one it may not read. Each family
// gives the same line for the same reason, and returns at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "items/filecheck/filecheck_items.h"
#include "items/image/image_items.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "support/test_support.h"
#include "text/file_hex.h"
#include "workbench/field_readers.h"

namespace korvex {
namespace {

#if !defined(_WIN32)

using platform::OpenRefusal;

class RefusedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvex-refused-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
        std::ofstream(dir_ / "secret.bin", std::ios::binary) << "\x01\x02";
        std::filesystem::permissions(dir_ / "secret.bin", std::filesystem::perms::none);
        std::ofstream(dir_ / "plain.bin", std::ios::binary) << "\x01\x02\x03";
        watchdog_ = std::thread([this] { watch(); });
    }
    void TearDown() override
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watchdog_.join();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Should a reader still wait on the FIFO long after any answer was due,
    // the FIFO gets a writer (and at once loses it again), so that the
    // waiting reader fails the test instead of hanging the suite.
    void watch()
    {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; }))
            return;
        while (!changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; })) {
            const int fd = ::open((dir_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                waitedOn_ = true;
                ::close(fd);
            }
        }
    }

    struct Place {
        const char* name;
        std::filesystem::path path;
        OpenRefusal refusal;
    };
    std::vector<Place> places() const
    {
        std::vector<Place> p = {
            {"FIFO", dir_ / "fifo", OpenRefusal::NotRegular},
            {"folder", dir_, OpenRefusal::Folder},
            {"device", "/dev/null", OpenRefusal::NotRegular},
            {"missing file", dir_ / "missing.bin", OpenRefusal::NotFound},
            {"missing folder", dir_ / "plain.bin" / "x", OpenRefusal::NotFound},
        };
        // root reads every file.
        if (::geteuid() != 0)
            p.push_back({"unreadable file", dir_ / "secret.bin", OpenRefusal::NoPermission});
        return p;
    }

    std::filesystem::path dir_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::atomic<bool> waitedOn_{false};
};

TEST_F(RefusedFiles, TheOpenerSaysWhatThePathIs)
{
    for (const Place& p : places()) {
        SCOPED_TRACE(p.name);
        const platform::ReadOnlyFile file(p.path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.fd(), -1);
        EXPECT_EQ(file.refusal(), p.refusal);
    }
    EXPECT_FALSE(waitedOn_) << "the opener waited for a writer on a FIFO";

    // A regular file opens, its reads block as any file's do, and the
    // descriptor goes with the object that owns it.
    platform::ReadOnlyFile file(dir_ / "plain.bin");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.refusal(), OpenRefusal::None);
    EXPECT_EQ(file.size(), 3u);
    EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0);
    const int fd = file.fd();
    platform::ReadOnlyFile moved(std::move(file));
    EXPECT_EQ(moved.fd(), fd);
    EXPECT_FALSE(file.isOpen());  // the moved-from object owns nothing
    char bytes[4] = {};
    int error = 0;
    EXPECT_EQ(moved.readAt(1, bytes, sizeof bytes, error), 2);
    EXPECT_EQ(std::string(bytes, 2), "\x02\x03");
}

TEST_F(RefusedFiles, EveryFamilyGivesTheOneLineAndReturnsAtOnce)
{
    for (const Place& p : places()) {
        SCOPED_TRACE(p.name);
        const std::u16string shown = platform::displayPath(p.path);
        const std::u16string line = platform::refusalLine(p.refusal, 0, shown) + u"\r\n";
        // Where a field may hold other text than a path, text naming nothing
        // on disk is refused as text of no kind the field takes.
        const bool missing = p.refusal == OpenRefusal::NotFound;

        test::Bench image;
        image.set(Field::InputA, shown);
        EXPECT_EQ(calcImageInfo(image.wb), Outcome::Failed);
        EXPECT_EQ(image.result(), line) << "image-info";

        test::Bench check;
        check.set(Field::InputA, shown);
        EXPECT_EQ(calcFileChecksum(check.wb), Outcome::Failed);
        EXPECT_EQ(check.result(), line) << "file checksum";

        const FileHex hex = fileAsHex(p.path);
        EXPECT_FALSE(hex.ok);
        EXPECT_EQ(hex.line, line) << "file as hex";

        test::Bench sign;
        sign.set(Field::InputA, shown);
        sign.set(Field::InputB, kRsaExampleKeyPem);
        sign.set(Field::InputC, u"1");
        EXPECT_EQ(calcRsaSign(sign.wb), Outcome::Failed);
        EXPECT_EQ(sign.result(),
                  missing ? u"InputA 消息 message: hex or a file's path, got " + quotedTyped(shown) + u"\r\n" : line)
            << "RSA signature over a file's digest";

        test::Bench convert;
        convert.set(Field::InputA, shown);
        convert.set(Field::InputB, u"");
        convert.set(Field::InputC, u"");
        EXPECT_EQ(calcKeyConvert(convert.wb), Outcome::Failed);
        EXPECT_EQ(convert.result(), missing ? u"InputA 密钥 key: a key as hex, PEM, DER or a file's path, got " +
                                                  quotedTyped(shown) + u"\r\n"
                                            : line)
            << "key-convert";

        const platform::FileRead read = platform::readRegularFile(p.path, 100);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.reason, platform::refusalReason(p.refusal, 0)) << "korvex-cli --X-file";
    }
    EXPECT_FALSE(waitedOn_) << "an item waited for a writer on a FIFO";
}

// The wording itself, once: what the lines above are built from.
TEST(RefusalLines, OneWordingForEachReason)
{
    using platform::refusalLine;
    EXPECT_EQ(refusalLine(OpenRefusal::NotFound, ENOENT, u"/x/a.hex"), u"file not found: /x/a.hex");
    EXPECT_EQ(refusalLine(OpenRefusal::NoPermission, EACCES, u"/x/a.hex"), u"no permission to read: /x/a.hex");
    EXPECT_EQ(refusalLine(OpenRefusal::Folder, 0, u"/x"), u"a folder, not a file: /x");
    EXPECT_EQ(refusalLine(OpenRefusal::NotRegular, 0, u"/dev/null"), u"not a regular file: /dev/null");
    EXPECT_EQ(refusalLine(OpenRefusal::Failed, EMFILE, u"/x/a.hex"),
              u"cannot open /x/a.hex: " + test::u16(platform::systemErrorText(EMFILE)));
}

#endif

}  // namespace
}  // namespace korvex

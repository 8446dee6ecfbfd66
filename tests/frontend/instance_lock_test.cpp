#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../vud/vud_test_support.h"
#include "jup.h"

namespace {

// A lock file in a fresh temporary folder.
class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "instance_lock_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder_ = pattern;
        path_ = folder_ + "/romsmith.pid";
    }
    void TearDown() override
    {
        (void)JupUnlockInstance();
        unlink(path_.c_str());
        unlink((folder_ + "/target").c_str());
        rmdir(folder_.c_str());
    }
    std::string folder_;
    std::string path_;
};

// Another process that takes the lock and keeps it until Release.
class LockHolder {
public:
    // The holder's own lock result.
    uint32_t Start(const std::string &path, const char *location)
    {
        int result[2];
        int release[2];
        if (pipe(result) != 0 || pipe(release) != 0) {
            return 0xFFFFFFFF;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(result[0]);
            close(release[1]);
            unsigned char status = static_cast<unsigned char>(_JupLockInstanceAtPath(path.c_str(), location));
            (void)!write(result[1], &status, 1);
            char byte;
            (void)!read(release[0], &byte, 1); // returns when the parent closes its end
            _exit(0);
        }
        close(result[1]);
        close(release[0]);
        release_ = release[1];
        unsigned char status = 0xFF;
        if (read(result[0], &status, 1) != 1) {
            status = 0xFF;
        }
        close(result[0]);
        return status;
    }
    void Release()
    {
        if (pid_ > 0) {
            close(release_);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~LockHolder() { Release(); }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

} // namespace

TEST_F(InstanceLock, SecondRunIsRefusedOnlyWhenTheRangesMeet)
{
    struct Case {
        const char *holder;
        const char *contender;
        uint32_t expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, 15},    {nullptr, "01:002", 15},  {"01:002", nullptr, 15},
        {"01:002", "01:002", 15},  {"01:002", "01:003", 0},  {"00:255", "01:255", 0},
        {"99:999", "99:999", 15},  {"00:000", "00:001", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.holder ? c.holder : "all") + " vs " + (c.contender ? c.contender : "all"));
        LockHolder holder;
        ASSERT_EQ(0u, holder.Start(path_, c.holder));
        // Refused at once: a waiting request would hang here.
        EXPECT_EQ(c.expected, _JupLockInstanceAtPath(path_.c_str(), c.contender));
        EXPECT_EQ(0u, JupUnlockInstance());
        holder.Release();
    }
}

TEST_F(InstanceLock, LockIsFreeAgainWhenTheHolderEnds)
{
    LockHolder holder;
    ASSERT_EQ(0u, holder.Start(path_, nullptr));
    EXPECT_EQ(15u, _JupLockInstanceAtPath(path_.c_str(), nullptr));
    (void)JupUnlockInstance();
    holder.Release();
    EXPECT_EQ(0u, _JupLockInstanceAtPath(path_.c_str(), nullptr));
    EXPECT_EQ(0u, JupUnlockInstance());
}

TEST_F(InstanceLock, UnlockAlsoReleasesForOtherRuns)
{
    ASSERT_EQ(0u, _JupLockInstanceAtPath(path_.c_str(), "03:004"));
    {
        LockHolder other;
        EXPECT_EQ(15u, other.Start(path_, "03:004"));
    }
    EXPECT_EQ(0u, JupUnlockInstance());
    LockHolder other;
    EXPECT_EQ(0u, other.Start(path_, "03:004"));
}

TEST_F(InstanceLock, LockFileIsCreatedPrivateEmptyAndLeftInPlace)
{
    ASSERT_EQ(0u, _JupLockInstanceAtPath(path_.c_str(), nullptr));
    EXPECT_EQ(0u, JupUnlockInstance());
    struct stat info;
    ASSERT_EQ(0, stat(path_.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ(0, info.st_size);
}

TEST_F(InstanceLock, SymbolicLinkAtTheLockPathIsNotFollowed)
{
    std::string target = folder_ + "/target";
    ASSERT_EQ(0, symlink(target.c_str(), path_.c_str()));
    EXPECT_EQ(15u, _JupLockInstanceAtPath(path_.c_str(), nullptr));
    struct stat info;
    EXPECT_NE(0, lstat(target.c_str(), &info)); // nothing created through the link
}

TEST_F(InstanceLock, MissingFolderRefusesTheRun)
{
    EXPECT_EQ(15u, _JupLockInstanceAtPath((folder_ + "/none/romsmith.pid").c_str(), nullptr));
}

TEST_F(InstanceLock, DebugLinesNameTheLocationAndTheFailingCall)
{
    vudtest::LogCapture log(VUD_DEBUG_PRINT);
    ASSERT_EQ(0u, _JupLockInstanceAtPath(path_.c_str(), "01:002"));
    EXPECT_TRUE(log.Contains("Instance locks 01:002.\n")) << log.Text();
    (void)JupUnlockInstance();
    EXPECT_EQ(15u, _JupLockInstanceAtPath((folder_ + "/none/romsmith.pid").c_str(), nullptr));
    EXPECT_TRUE(log.Contains(": open error [0xFFFFFFFF]\n")) << log.Text();
}

TEST_F(InstanceLock, UnlockWithoutALockFailsQuietly)
{
    EXPECT_EQ(15u, JupUnlockInstance());
    EXPECT_EQ(15u, JupUnlockInstance());
}

TEST(InstanceLockErrors, OnlyConflictAnswersMeanHeldElsewhere)
{
    EXPECT_TRUE(_JupIsLockHeldElsewhere(EAGAIN));
    EXPECT_TRUE(_JupIsLockHeldElsewhere(EACCES));
    for (int error : {ENOLCK, EBADF, EINVAL, EDEADLK, EINTR}) {
        EXPECT_FALSE(_JupIsLockHeldElsewhere(error)) << error;
    }
}

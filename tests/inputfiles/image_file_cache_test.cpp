// The run's copy of an image file's bytes: the readers of one file share
// one copy, read at the first open, which a change of the file during the
// run does not alter (the next run reads the new file), a copied device
// handle shares the bytes too, and a file that cannot be read fails with
// the status and the messages of the reader that copies the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "inputfiles_support.h"
#include "vud_device_list.h"
#include "vud_file.h"
#include "vud_image.h"
#include "vud_image_cache.h"
#include "vud_status.h"

namespace {

using inputtest::Write;

class ImageFileCacheTest : public inputtest::FileTest {};

// A binary flash image: no package or SPI header, read whole.
std::string Flash(size_t Size, char Fill) { return std::string(Size, Fill); }

std::string Bytes(const VUD_IMAGE_HANDLE &Image)
{
    return Image.Data == nullptr ? std::string() : std::string(reinterpret_cast<const char *>(Image.Data), Image.DataSize);
}

// Gives a file a modification time of its own, so that a rewrite within
// the file system's time granularity still shows.
void SetModified(const std::string &Path, long Seconds)
{
    struct timespec times[2] = {{Seconds, 0}, {Seconds, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, Path.c_str(), times, 0));
}

TEST_F(ImageFileCacheTest, ReadersOfOneFileShareOneCopyOfItsBytes)
{
    const std::string content = Flash(4096, 'N');
    const std::string path = Make("nvm.bin", content);
    VUD_IMAGE_HANDLE first = {};
    VUD_IMAGE_HANDLE second = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &first));
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &second));
    EXPECT_EQ(content, Bytes(first));
    EXPECT_EQ(first.Buffer, second.Buffer) << "the second reader got a copy of its own";
    EXPECT_EQ(first.BufferSize, second.BufferSize);

    // The handle a device copy makes shares the bytes as well, and the
    // holders give them back in any order without the others losing them.
    VUD_IMAGE_HANDLE copied = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCopyFlashTypeImages(nullptr, &copied, &first, true));
    EXPECT_EQ(first.Buffer, copied.Buffer);
    _VudFreeImageHandle(&first);
    EXPECT_EQ(content, Bytes(second));
    _VudFreeImageHandle(&second);
    EXPECT_EQ(content, Bytes(copied));

    // Nobody holds the bytes now; they stay for the run's next reader.
    const uint8_t *kept = copied.Buffer;
    _VudFreeImageHandle(&copied);
    VUD_IMAGE_HANDLE later = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &later));
    EXPECT_EQ(kept, later.Buffer);
    EXPECT_EQ(content, Bytes(later));
    _VudFreeImageHandle(&later);
}

TEST_F(ImageFileCacheTest, PrivateHandlesAreStillCopiedWhole)
{
    // A handle of a buffer of its own (the plain reader's) is copied, not
    // shared: its holder may write into it.
    const std::string path = Make("nvm.bin", Flash(2048, 'P'));
    VUD_IMAGE_HANDLE own = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &own));
    VUD_IMAGE_HANDLE copied = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCopyFlashTypeImages(nullptr, &copied, &own, true));
    EXPECT_NE(own.Buffer, copied.Buffer);
    EXPECT_EQ(Bytes(own), Bytes(copied));
    own.Data[0] = 'X';
    EXPECT_EQ('P', copied.Data[0]);
    _VudFreeImageHandle(&own);
    _VudFreeImageHandle(&copied);
}

// Changes a file as another program would, without telling the library.
void Rewrite(const std::string &Path, const std::string &Content)
{
    std::ofstream(Path, std::ios::binary) << Content;
}

TEST_F(ImageFileCacheTest, AFileChangedDuringTheRunKeepsTheCopyFirstRead)
{
    struct Case {
        const char *Name;
        // Changes the file at Path from the content of 4096 'A' bytes.
        void (*Change)(const std::string &Path, const std::string &Directory);
        std::string Expected;
    } cases[] = {
        {"rewritten in place, same size",
         [](const std::string &Path, const std::string &) {
             Rewrite(Path, Flash(4096, 'B'));
             SetModified(Path, 2000000000);
         },
         Flash(4096, 'B')},
        {"grown",
         [](const std::string &Path, const std::string &) { Rewrite(Path, Flash(8192, 'C')); },
         Flash(8192, 'C')},
        {"replaced by another file under the same name",
         [](const std::string &Path, const std::string &Directory) {
             const std::string other = Directory + "/other.bin";
             Rewrite(other, Flash(4096, 'D'));
             ASSERT_EQ(0, std::rename(other.c_str(), Path.c_str()));
         },
         Flash(4096, 'D')},
        {"removed", [](const std::string &Path, const std::string &) { ASSERT_EQ(0, std::remove(Path.c_str())); },
         ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        inputtest::ResetLibrary();
        const std::string path = Make("nvm.bin", Flash(4096, 'A'));
        SetModified(path, 1000000000);
        VUD_IMAGE_HANDLE before = {};
        ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &before));
        test.Change(path, dir_.Path());
        // Every later reader of the run, sharing or copying, reads what the
        // first one read.
        VUD_IMAGE_HANDLE after = {};
        ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &after));
        EXPECT_EQ(before.Buffer, after.Buffer);
        EXPECT_EQ(Flash(4096, 'A'), Bytes(after));
        VUD_IMAGE_HANDLE own = {};
        ASSERT_EQ(VUD_SUCCESS, _VudCreateImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &own));
        EXPECT_EQ(Flash(4096, 'A'), Bytes(own));
        EXPECT_EQ(VUD_FILE_TYPE_BIN, VudDetermineFileType(path.c_str()));
        _VudFreeImageHandle(&after);
        _VudFreeImageHandle(&own);

        // The next run reads the file as it is then; the bytes handed out
        // before stay what was read.
        VudReleaseImageFileCache();
        VUD_IMAGE_HANDLE next = {};
        EXPECT_EQ(test.Expected.empty() ? VUD_FILE_ACCESS_FAILED : VUD_SUCCESS,
                  _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &next));
        EXPECT_EQ(test.Expected, Bytes(next));
        EXPECT_EQ(Flash(4096, 'A'), Bytes(before));
        _VudFreeImageHandle(&before);
        _VudFreeImageHandle(&next);
    }
}

TEST_F(ImageFileCacheTest, AFileThatCannotBeReadFailsAsThePlainReaderDoes)
{
    mkdir(Path("folder.bin").c_str(), 0755);
    struct Case {
        const char *Name;
        std::string File;
        uint32_t Kind;
    } cases[] = {
        {"missing", Path("absent.bin"), VUD_IMAGE_KIND_NVM},
        {"a folder", Path("folder.bin"), VUD_IMAGE_KIND_NVM},
        {"too short to have a type", Make("short.bin", Flash(40, 'S')), VUD_IMAGE_KIND_MODULE},
        {"an option ROM that is no FLB", Make("orom.bin", Flash(64, 'O')), VUD_IMAGE_KIND_OROM},
        {"no name", "", VUD_IMAGE_KIND_MODULE},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        std::string plainLog;
        uint32_t plain = 0;
        {
            inputtest::Log log(Path("plain.log"));
            VUD_IMAGE_HANDLE image = {};
            plain = _VudCreateImage(nullptr, test.File.c_str(), test.Kind, &image);
            EXPECT_EQ(nullptr, image.Buffer);
            plainLog = log.Text();
        }
        inputtest::Log log(Path("shared.log"));
        VUD_IMAGE_HANDLE image = {};
        EXPECT_EQ(plain, _VudCreateSharedImage(nullptr, test.File.c_str(), test.Kind, &image));
        EXPECT_NE(VUD_SUCCESS, plain);
        EXPECT_EQ(nullptr, image.Buffer);
        EXPECT_EQ(plainLog, log.Text());
    }
    // An open that fails gives the binary reader's message and status.
    const uint8_t *bytes = nullptr;
    uint32_t size = 0;
    inputtest::Log log(Path("acquire.log"));
    EXPECT_EQ(VUD_FILE_ACCESS_FAILED, _VudAcquireImageFileBytes(Path("absent.bin").c_str(), &bytes, &size));
    EXPECT_EQ(nullptr, bytes);
    EXPECT_TRUE(log.Has("Error:   Can't open file " + Path("absent.bin") + ".\n")) << log.Text();
}

TEST_F(ImageFileCacheTest, FilesOtherReadersReadGetABufferOfTheirOwn)
{
    // An EEPROM text is not the file's bytes as they stand: the handle owns
    // the words the reader made of it, as before.
    const std::string eep = Make("image.eep", "0001 0002 0003 0004 0005 0006 0007 0008\n0009 000A\n");
    struct Case {
        const char *Name;
        std::string File;
        uint32_t Kind;
    } cases[] = {
        {"EEPROM image", eep, VUD_IMAGE_KIND_EEPROM},
        {"ID EEPROM image", eep, VUD_IMAGE_IDEEPROM},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        VUD_IMAGE_HANDLE plain = {};
        VUD_IMAGE_HANDLE shared = {};
        ASSERT_EQ(VUD_SUCCESS, _VudCreateImage(nullptr, test.File.c_str(), test.Kind, &plain));
        ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, test.File.c_str(), test.Kind, &shared));
        EXPECT_EQ(Bytes(plain), Bytes(shared));
        EXPECT_FALSE(_VudRetainImageFileBytes(shared.Buffer)) << "the bytes were taken for the file's own";
        _VudFreeImageHandle(&plain);
        _VudFreeImageHandle(&shared);
    }
}

TEST_F(ImageFileCacheTest, TheRunsEndLetsHoldersKeepTheirBytes)
{
    const std::string path = Make("nvm.bin", Flash(4096, 'R'));
    VUD_IMAGE_HANDLE held = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &held));
    VudReleaseImageFileCache();
    // Still valid for its holder, but no longer handed out.
    EXPECT_EQ(Flash(4096, 'R'), Bytes(held));
    VUD_IMAGE_HANDLE next = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &next));
    EXPECT_NE(held.Buffer, next.Buffer);
    EXPECT_EQ(Bytes(held), Bytes(next));
    // The last holder frees the released copy (a leak shows in the
    // sanitizer's report); bytes not the cache's are not its to count.
    _VudFreeImageHandle(&held);
    _VudFreeImageHandle(&next);
    uint8_t own = 0;
    EXPECT_FALSE(_VudReleaseImageFileBytes(&own));
    EXPECT_FALSE(_VudRetainImageFileBytes(nullptr));
}

// A reader that only checks an image takes the run's copy when an earlier
// step read the file through the cache, and reads its own otherwise: the
// question is answered by what the run holds, not by the file.
TEST_F(ImageFileCacheTest, TellsWhetherTheRunHoldsACopyOfAFile)
{
    const std::string path = Make("nvm.bin", Flash(4096, 'C'));
    const std::string other = Make("other.bin", Flash(4096, 'O'));
    EXPECT_FALSE(_VudIsImageFileCached(path.c_str())) << "nothing read yet";
    EXPECT_FALSE(_VudIsImageFileCached(nullptr));

    VUD_IMAGE_HANDLE plain = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &plain));
    EXPECT_TRUE(_VudIsImageFileCached(path.c_str())) << "a private copy is made from the run's";
    _VudFreeImageHandle(&plain);
    EXPECT_FALSE(_VudIsImageFileCached(other.c_str()));
    VudReleaseImageFileCache();

    VUD_IMAGE_HANDLE shared = {};
    ASSERT_EQ(VUD_SUCCESS, _VudCreateSharedImage(nullptr, path.c_str(), VUD_IMAGE_KIND_MODULE, &shared));
    _VudFreeImageHandle(&shared);
    EXPECT_TRUE(_VudIsImageFileCached(path.c_str())) << "kept for the next reader after its holder let go";
    EXPECT_FALSE(_VudIsImageFileCached(other.c_str()));

    VudReleaseImageFileCache();
    EXPECT_FALSE(_VudIsImageFileCached(path.c_str())) << "the run's end drops the copies";
}

}  // namespace

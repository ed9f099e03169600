#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "console/file_descriptor.h"

namespace kazoot {
namespace {

// Whether a descriptor number is open in this process.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A descriptor moves to its new owner, which alone closes it, once; a close
// that fails says so (a file written through it may not be stored).
TEST(FileDescriptor, OneOwnerClosesItOnceAndACloseThatFailsSaysSo) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int read = ends[0];
    {
        FileDescriptor first(read);
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(second.get(), read);
        FileDescriptor third;
        third = std::move(second);
        EXPECT_TRUE(isOpen(read)) << "a move closes nothing";
    }
    EXPECT_FALSE(isOpen(read)) << "the last owner closed it";

    FileDescriptor write(ends[1]);
    EXPECT_EQ(::close(ends[1]), 0);  // closed behind its owner's back
    EXPECT_FALSE(write.close()) << "the owner's close reports the failure";
    EXPECT_FALSE(write.isOpen());
    EXPECT_TRUE(write.close()) << "closing none is no error";
}

}  // namespace
}  // namespace kazoot

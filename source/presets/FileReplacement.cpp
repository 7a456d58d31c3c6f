#include "presets/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace
{
juce::Result failure (int error)
{
    return juce::Result::fail (std::generic_category().message (error));
}

// Every byte, through short writes and interruptions; a write that makes no progress
// means the disk has no room for more.
int writeAll (int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= static_cast<size_t> (written);
    }
    return 0;
}
} // namespace

juce::Result replaceFileContent (const juce::File& target, const void* data, size_t size)
{
    const juce::TemporaryFile temporary (target);
    const auto path = temporary.getFile().getFullPathName();

    const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return failure (errno);

    auto error = writeAll (descriptor, static_cast<const char*> (data), size);
    if (error == 0 && ::fsync (descriptor) != 0)
        error = errno;
    if (::close (descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename (path.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    // The temporary file is removed as this returns, unless it was renamed.
    return error == 0 ? juce::Result::ok() : failure (error);
}

// The floor of the folder walk: the same tree walked in one process, each
// file opened by TagLib and its length, tags and property map read as the
// engine reads them; nothing is stored and nothing is built around them.
// Prints the number of files read.
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    long read = 0;
    long checksum = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file())
            continue;
        TagLib::FileRef ref(entry.path().c_str(), true, TagLib::AudioProperties::Average);
        if (ref.isNull() || !ref.audioProperties() || ref.audioProperties()->sampleRate() <= 0)
            continue;
        checksum += ref.audioProperties()->lengthInSeconds();
        if (const TagLib::Tag *tag = ref.tag()) {
            checksum += tag->title().size() + tag->artist().size() + tag->album().size() + tag->comment().size()
                + tag->genre().size() + tag->year() + tag->track();
            checksum += ref.file()->properties().size();
        }
        ++read;
    }
    std::printf("%ld %ld\n", read, checksum);
    return 0;
}

#pragma once

// The size and modification time of a listed file as a file dialog shows
// them: sizes in decimal units ("512 bytes", "1.5 kB", "23.0 MB"), times of
// today as the time of day ("14:05"), of this year as day and month ("3 Mar"),
// older ones with the year ("3 Mar 2024"), all in local time.

#include <cstdint>
#include <ctime>
#include <string>

class FileDetailText {
public:
    static std::string Size(uint64_t bytes);
    // `now` is the moment "today" and "this year" are taken from.
    static std::string Modified(time_t modified, time_t now);
};

#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace corvantis
{

/** Points HOME at a fresh temporary folder for one test and restores the previous HOME afterwards. */
class ScopedHome
{
public:
    ScopedHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;

        std::string pattern = (std::filesystem::temp_directory_path() / "corvantis-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
    }

    ~ScopedHome()
    {
        if (previous)
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");

        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored); // does not follow links
    }

    std::filesystem::path folder;

private:
    std::optional<std::string> previous;
};

} // namespace corvantis

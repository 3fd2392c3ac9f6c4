// scratch_folder.h - a fresh folder under /tmp for the files of one test: made with a
// name prefix, optionally named by ZOLLIB_TMP (the folder of the library's temporary
// files) for its lifetime, and removed with the files left in it at the end.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace zolqa_test {

class ScratchFolder {
public:
    // A folder /tmp/<prefix>-XXXXXX; path() is empty when it could not be made.
    explicit ScratchFolder(const std::string &prefix, bool name_as_tmp = true) : name_as_tmp_(name_as_tmp)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        if (name_as_tmp_)
            setenv("ZOLLIB_TMP", path_.c_str(), 1);
    }
    ~ScratchFolder()
    {
        if (!path_.empty()) {
            for (const std::string &name : Files())
                unlink((path_ + "/" + name).c_str());
            rmdir(path_.c_str());
        }
        if (name_as_tmp_)
            unsetenv("ZOLLIB_TMP");
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return path_; }
    // The names in the folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR *dir = opendir(path_.c_str())) {
            while (const dirent *e = readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
            closedir(dir);
        }
        return names;
    }
    // Files of the folder this process holds open, named or not: temporary files lose
    // their name once made, so they are counted by the links of the descriptors.
    size_t HeldOpen() const
    {
        size_t held = 0;
        if (DIR *fds = opendir("/proc/self/fd")) {
            while (const dirent *e = readdir(fds)) {
                char link[4096];
                const std::string fd = std::string("/proc/self/fd/") + e->d_name;
                const ssize_t n = readlink(fd.c_str(), link, sizeof link - 1);
                if (n > 0 && std::string(link, static_cast<size_t>(n)).rfind(path_ + "/", 0) == 0)
                    ++held;
            }
            closedir(fds);
        }
        return held;
    }

private:
    std::string path_;
    bool name_as_tmp_;
};

} // namespace zolqa_test

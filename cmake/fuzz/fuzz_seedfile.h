#pragma once
// Writing one seed file of a fuzz target: <root>/<target>/<name>, the folders made as needed.
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace fuzzsupport {

inline void WriteSeedFile(const std::string& root, const std::string& target, const std::string& name,
                          const std::string& bytes) {
    mkdir(root.c_str(), 0755);
    const std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    if (FILE* f = fopen((dir + "/" + name).c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

}  // namespace fuzzsupport

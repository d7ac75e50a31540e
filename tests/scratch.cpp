// SPDX-License-Identifier: MIT
#include "scratch.h"

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const fs::path& in)
{
    std::string name = (in / "quendal-XXXXXX").string();
    // Where mkdtemp fails, folder stays empty, which the destructor takes as nothing to remove.
    if (mkdtemp(name.data()) != nullptr)
        folder = name;
}

ScratchFolder::~ScratchFolder()
{
    if (folder.empty())
        return;
    // Whatever the test left read-only is removed too.
    std::error_code ignored;
    // Removing an entry needs write permission on the folder holding it. Links are skipped, as
    // permissions() would follow them out of this folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
}

#pragma once
// The images of the icon table's blocks, one picture of a free icon theme per setting (offset 3
// its disabled look): one PNG per image offset that the table lists, under
// the resource type "PNG" and the id block + offset; beside them the images windows name by their
// id (toolbar buttons, owner marks, the positioning window's alignment buttons). The skin-pack
// generator adds them to the pack it writes; GDI+ must be started by the caller.
#include <filesystem>
#include <span>
#include <string>

#include "plat/Resources.h"
#include "resources/IconTable.h"

namespace ui_icons {

// The folder of the theme's pictures the images are made from (data/ui/icons).
std::filesystem::path IconFolder();

// False with a message when a key of `rows` names an image in the block of a toolbar image, or
// an image of its block is one of the alignment buttons' images; AddIconImages checks the icon
// table so before it writes anything.
bool CheckIdImages(std::span<const IconRow> rows, std::string& error);

// Adds every image to the writer. `scratch` is a file the encoder may write and remove.
// False with a message when an image cannot be made.
bool AddIconImages(plat::ResourcePackWriter& writer, const std::filesystem::path& scratch, std::string& error);

} // namespace ui_icons

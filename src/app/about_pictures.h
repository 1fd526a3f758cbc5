// The pictures of a book's about window: a background (shown 450 x 80) and a logo
// (32 x 32), kept in the folder "about" of the book configuration's files folder as
// "btpic" and "aboutpic2" with the chosen file's extension, their paths stored in the
// book configuration file. They travel with the book (the files folder is packed into
// it on save) and are shown by the about window of a browse-mode book.
//
// The stored path is untrusted (it comes from a book): only its file name is used, and
// only inside the "about" folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/book_settings_configuration.h"
#include "base/status.h"

namespace mz {

enum class AboutPicture { kBackground, kLogo };

inline constexpr std::string_view kAboutBackgroundFilter =
    "All (*.jpg,*.gif,*.bmp,*.png)|*.jpg;*.gif;*.bmp;*.png|JPEG图 (*.jpg)|*.jpg|GIF图 "
    "(*.gif)|*.gif|"
    "BMP位图 (*.bmp)|*.bmp|PNG图 (*.png)|*.png";
inline constexpr std::string_view kAboutLogoFilter =
    "All (*.jpg,*.gif,*.bmp,*.png,*.ico)|*.jpg;*.gif;*.bmp;*.png;*.ico|JPEG图 (*.jpg)|*.jpg|"
    "GIF图 (*.gif)|*.gif|BMP位图 (*.bmp)|*.bmp|PNG图 (*.png)|*.png|图标 (*.ico)|*.ico";

// Copies `source` in as the picture, after removing the one stored before, and stores
// its path. Refuses (with nothing changed) a file whose extension is not ".jpg", ".gif",
// ".bmp" or ".png" (the logo also ".ico"), and a file that cannot be read.
Status SetAboutPicture(const BookConfiguration& configuration, AboutPicture picture,
                       const std::filesystem::path& source);

// Removes the picture's file and clears its stored path.
Status RemoveAboutPicture(const BookConfiguration& configuration, AboutPicture picture);

// The picture's file when it exists; empty when none is stored or the stored name
// leaves the "about" folder.
std::filesystem::path AboutPictureFile(const BookConfiguration& configuration,
                                       AboutPicture picture);

}  // namespace mz

# The Debian package: `cpack -G DEB` in the build folder (scripts/package) makes
# mzbook_<version>_<arch>.deb from the install rules above.
set(CPACK_PACKAGE_NAME mzbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "mzbook developers")
set(CPACK_PACKAGE_CONTACT "mzbook developers <mzbook-dev@mzbook.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "authoring tool and reader for electronic books")
set(CPACK_PACKAGE_DESCRIPTION
    "mzbook makes and reads electronic books. A book is one .mzs file
holding a catalogue tree of entries; each entry holds one document:
rich text, a web page with its files, a picture, a PDF or an office
file. The interface is in Chinese.
.
The command-line tool mzs makes, reads and checks books without a
window.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Office files are read through LibreOffice and help files compiled with chmcmd: the
# program runs without them and says what is missing. Associations are asked of
# xdg-mime; Qt's own dialogs speak Chinese with its translations, and the interface
# needs a Chinese font. Background music and video play through GStreamer's plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer-nogui | libreoffice-writer, libreoffice-calc-nogui | libreoffice-calc, fp-utils, xdg-utils, qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei, gstreamer1.0-plugins-good, gstreamer1.0-libav")
# Pictures beyond the formats Qt carries itself.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-image-formats-plugins")

include(CPack)

# The per-user install (`make install`): the program with the pictures it reads beside it, our
# GStreamer plug-ins in the folder the program looks in (its executable's folder's sibling
# "gst-plugins", as in the build tree), and the browsers' native-messaging host manifests.
#
#   <prefix>/lib/sprocall/bin/KestravaSprocall, no_video.bmp, no_camera.bmp, audio-and-camera-icon.png
#   <prefix>/lib/sprocall/gst-plugins/lib<plug-in>.so
#   <config>/chromium/NativeMessagingHosts/<host name>.json, the same for google-chrome
#   <prefix>/lib/sprocall/installed-files.txt, what `make uninstall` removes: these files and
#   the manifest folders the install made
#
# <prefix> defaults to ~/.local; <config> is $XDG_CONFIG_HOME, else ~/.config, of the user who
# installs. The extensions allowed to start the host: SPROCALL_ALLOWED_ORIGINS in the
# environment of the install, else the cache setting of the same name.

# First, before any file is copied: the origins and every path the manifests and the record
# hold are checked, so that a refused install leaves nothing behind.
install(CODE "
set(SPROCALL_NATIVE_HOST_NAME \"${SPROCALL_NATIVE_HOST_NAME}\")
set(SPROCALL_DEFAULT_ORIGINS \"${SPROCALL_ALLOWED_ORIGINS}\")
set(SPROCALL_INSTALL_BIN_DIR \"${SPROCALL_INSTALL_BIN_DIR}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/SprocallInstallManifests.cmake\")
sprocall_install_check()")
install(TARGETS KestravaSprocall RUNTIME DESTINATION "${SPROCALL_INSTALL_BIN_DIR}")
get_property(sprocall_pictures GLOBAL PROPERTY SPROCALL_PICTURES)
install(FILES ${sprocall_pictures} DESTINATION "${SPROCALL_INSTALL_BIN_DIR}")
get_property(sprocall_plugins GLOBAL PROPERTY SPROCALL_GST_PROJECT_PLUGINS)
install(TARGETS ${sprocall_plugins} LIBRARY DESTINATION "${SPROCALL_INSTALL_PLUGIN_DIR}")
# Last, so that the record of installed files holds everything above.
install(CODE "sprocall_install_manifests()")

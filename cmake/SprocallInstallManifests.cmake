# Part of the install (see SprocallInstall.cmake), run by `cmake --install` after the files:
# writes the native-messaging host manifest for Chromium and Chrome, then the record of every
# file installed, which SprocallUninstall.cmake reads.
#
# In: SPROCALL_NATIVE_HOST_NAME, SPROCALL_DEFAULT_ORIGINS, SPROCALL_INSTALL_BIN_DIR, and
# CMAKE_INSTALL_PREFIX (the prefix of this install).

function(sprocall_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A function, so that its names stay out of the install script's own.
function(sprocall_install_manifests)
  if(NOT "$ENV{SPROCALL_ALLOWED_ORIGINS}" STREQUAL "")
    set(origins "$ENV{SPROCALL_ALLOWED_ORIGINS}")
  else()
    set(origins "${SPROCALL_DEFAULT_ORIGINS}")
  endif()
  string(REPEAT "[a-p]" 32 id)
  string(REGEX REPLACE "[ \t\n,;]+" ";" origins "${origins}")
  list(REMOVE_ITEM origins "")
  # Only extension origins as the browsers write them: anything else would be refused by the
  # browser, or could break out of the manifest's JSON.
  set(origin_list "")
  foreach(origin IN LISTS origins)
    if(NOT origin MATCHES "^chrome-extension://${id}/$")
      message(FATAL_ERROR "Not an extension origin: \"${origin}\" (expected chrome-extension://<id>/, "
                          "the id being the extension's 32 letters a-p)")
    endif()
    list(APPEND origin_list "\"${origin}\"")
  endforeach()
  if(NOT origin_list)
    message(WARNING "No extension origin given (ORIGINS=chrome-extension://<id>/): "
                    "the browsers will let no extension start the host")
  endif()
  list(JOIN origin_list ", " origin_text)

  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  sprocall_json_string(program "${prefix}/${SPROCALL_INSTALL_BIN_DIR}/KestravaSprocall")
  string(JOIN "\n" manifest
    "{"
    "  \"name\": \"${SPROCALL_NATIVE_HOST_NAME}\","
    "  \"description\": \"Sprocall telephony host\","
    "  \"path\": ${program},"
    "  \"type\": \"stdio\","
    "  \"allowed_origins\": [${origin_text}]"
    "}\n")

  if(DEFINED ENV{XDG_CONFIG_HOME} AND IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
    set(config "$ENV{XDG_CONFIG_HOME}")
  elseif(DEFINED ENV{HOME})
    set(config "$ENV{HOME}/.config")
  else()
    message(FATAL_ERROR "Neither XDG_CONFIG_HOME nor HOME is set: no folder for the browsers' host manifests")
  endif()
  foreach(browser chromium google-chrome)
    set(file "$ENV{DESTDIR}${config}/${browser}/NativeMessagingHosts/${SPROCALL_NATIVE_HOST_NAME}.json")
    message(STATUS "Installing: ${file}")
    file(WRITE "${file}" "${manifest}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  endforeach()

  set(record "$ENV{DESTDIR}${prefix}/lib/sprocall/installed-files.txt")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${record}")
  list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
  list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" record_text)
  message(STATUS "Installing: ${record}")
  file(WRITE "${record}" "${record_text}\n")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
sprocall_install_manifests()

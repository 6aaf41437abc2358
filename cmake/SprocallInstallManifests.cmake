# The install's own steps (see SprocallInstall.cmake), run by `cmake --install`:
# sprocall_install_check() before any file is copied, so that a mistyped origin or a path the
# manifest cannot hold leaves nothing behind; sprocall_install_manifests() after the files: the
# native-messaging host manifest for Chromium and Chrome, then the record of every file
# installed and of the manifest folders the install made, which SprocallUninstall.cmake reads.
#
# In: SPROCALL_NATIVE_HOST_NAME, SPROCALL_DEFAULT_ORIGINS, SPROCALL_INSTALL_BIN_DIR, and
# CMAKE_INSTALL_PREFIX (the prefix of this install).

function(sprocall_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The control characters' codes: those JSON cannot carry unescaped, and DEL.
set(_sprocall_control_codes "")
foreach(code RANGE 1 31)
  list(APPEND _sprocall_control_codes ${code})
endforeach()
list(APPEND _sprocall_control_codes 127)

# The text with each control character written as <U+00XX>, so that a message can show it.
function(_sprocall_visible out text)
  foreach(code IN LISTS _sprocall_control_codes)
    string(ASCII ${code} c)
    math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex}" 2 -1 hex)
    string(TOUPPER "${hex}" hex)
    if(code LESS 16)
      set(hex "0${hex}")
    endif()
    string(REPLACE "${c}" "<U+00${hex}>" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Fails when `path` holds a character the install cannot carry through: a control character
# (the manifest's JSON cannot hold it as it stands, and the record of installed files is one
# path a line), a backslash (CMake's file copy takes it for a folder separator and stops
# half-way) or a semicolon (it splits CMake's list of the installed files, so the uninstall
# would not find them).
function(_sprocall_refuse_unusable_path what path)
  set(controls "")
  foreach(code IN LISTS _sprocall_control_codes)
    string(ASCII ${code} c)
    string(APPEND controls "${c}")
  endforeach()
  if(path MATCHES "[${controls}]")
    set(why "a control character")
  elseif(path MATCHES "[\\]")
    set(why "a backslash")
  elseif(path MATCHES "[;]")
    set(why "a semicolon")
  else()
    return()
  endif()
  _sprocall_visible(shown "${path}")
  message(FATAL_ERROR "${what} holds ${why}: \"${shown}\". Nothing was installed; "
                      "install into a folder whose path has none")
endfunction()

# The allowed origins as the manifest's list items; fails, naming each, when any is not an
# extension origin as the browsers write it (anything else would be refused by the browser).
function(_sprocall_install_origins out)
  if(NOT "$ENV{SPROCALL_ALLOWED_ORIGINS}" STREQUAL "")
    set(origins "$ENV{SPROCALL_ALLOWED_ORIGINS}")
  else()
    set(origins "${SPROCALL_DEFAULT_ORIGINS}")
  endif()
  string(REPEAT "[a-p]" 32 id)
  string(REGEX REPLACE "[ \t\n,;]+" ";" origins "${origins}")
  list(REMOVE_ITEM origins "")
  set(items "")
  set(refused "")
  foreach(origin IN LISTS origins)
    if(origin MATCHES "^chrome-extension://${id}/$")
      sprocall_json_string(item "${origin}")
      list(APPEND items "${item}")
    else()
      _sprocall_visible(shown "${origin}")
      string(APPEND refused " \"${shown}\"")
    endif()
  endforeach()
  if(refused)
    message(FATAL_ERROR "Not an extension origin:${refused} (expected chrome-extension://<id>/, "
                        "the id being the extension's 32 letters a-p). Nothing was installed")
  endif()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# The folder below which each browser keeps its configuration: $XDG_CONFIG_HOME, else ~/.config.
function(_sprocall_config_home out)
  if(DEFINED ENV{XDG_CONFIG_HOME} AND IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
    set(${out} "$ENV{XDG_CONFIG_HOME}" PARENT_SCOPE)
  elseif(DEFINED ENV{HOME})
    set(${out} "$ENV{HOME}/.config" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "Neither XDG_CONFIG_HOME nor HOME is set: no folder for the browsers' host manifests. "
                        "Nothing was installed")
  endif()
endfunction()

function(sprocall_install_check)
  _sprocall_install_origins(items)
  _sprocall_config_home(config)
  # As given, and as the manifest names it (a relative prefix is taken from the current folder).
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  foreach(path "${CMAKE_INSTALL_PREFIX}" "${prefix}")
    _sprocall_refuse_unusable_path("The install prefix" "${path}")
  endforeach()
  _sprocall_refuse_unusable_path("DESTDIR" "$ENV{DESTDIR}")
  _sprocall_refuse_unusable_path("The browsers' configuration folder" "${config}")
endfunction()

# A function, so that its names stay out of the install script's own.
function(sprocall_install_manifests)
  _sprocall_install_origins(origin_items)
  if(NOT origin_items)
    message(WARNING "No extension origin given (ORIGINS=chrome-extension://<id>/): "
                    "the browsers will let no extension start the host")
  endif()
  list(JOIN origin_items ", " origin_text)

  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  sprocall_json_string(name "${SPROCALL_NATIVE_HOST_NAME}")
  sprocall_json_string(program "${prefix}/${SPROCALL_INSTALL_BIN_DIR}/KestravaSprocall")
  string(JOIN "\n" manifest
    "{"
    "  \"name\": ${name},"
    "  \"description\": \"Sprocall telephony host\","
    "  \"path\": ${program},"
    "  \"type\": \"stdio\","
    "  \"allowed_origins\": [${origin_text}]"
    "}\n")

  # The folders made for the manifests are recorded with a closing "/", so that the uninstall
  # removes them again when nothing else was put there. Those an earlier install here made are
  # still this install's to remove.
  set(record "$ENV{DESTDIR}${prefix}/lib/sprocall/installed-files.txt")
  set(made "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    foreach(entry IN LISTS earlier)
      if(entry MATCHES "/$" AND IS_DIRECTORY "${entry}")
        list(APPEND made "${entry}")
      endif()
    endforeach()
  endif()
  _sprocall_config_home(config)
  foreach(browser chromium google-chrome)
    set(folder "$ENV{DESTDIR}${config}/${browser}")
    foreach(dir "${folder}/NativeMessagingHosts" "${folder}")
      if(NOT EXISTS "${dir}")
        list(APPEND made "${dir}/")
      endif()
    endforeach()
    set(file "${folder}/NativeMessagingHosts/${SPROCALL_NATIVE_HOST_NAME}.json")
    message(STATUS "Installing: ${file}")
    file(WRITE "${file}" "${manifest}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  endforeach()

  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${record}")
  list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
  list(REMOVE_DUPLICATES made)
  list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" record_text)
  foreach(dir IN LISTS made)
    string(APPEND record_text "\n${dir}")
  endforeach()
  message(STATUS "Installing: ${record}")
  file(WRITE "${record}" "${record_text}\n")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

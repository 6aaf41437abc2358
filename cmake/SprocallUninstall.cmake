# `make uninstall`: cmake -DPREFIX=<prefix> -P cmake/SprocallUninstall.cmake
# Removes what the install into <prefix> recorded in <prefix>/lib/sprocall/installed-files.txt:
# the program, its pictures and plug-ins, and the browsers' host manifests that still name
# this install's program (a later install elsewhere may have replaced them), then the folders
# the install made that are empty now: its own below <prefix>/lib/sprocall, and the browsers'
# manifest folders it recorded as made (a path with a closing "/").

cmake_minimum_required(VERSION 3.25)
if(NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DPREFIX=<install prefix> -P SprocallUninstall.cmake")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(root "${prefix}/lib/sprocall")
set(record "${root}/installed-files.txt")
if(NOT EXISTS "${record}")
  message(STATUS "Nothing installed in ${prefix} (no ${record})")
  return()
endif()

set(program "${root}/bin/KestravaSprocall")
file(STRINGS "${record}" files)
set(folders "")
foreach(file IN LISTS files)
  if(file MATCHES "/$")
    list(APPEND folders "${file}")
    continue()
  endif()
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    continue()
  endif()
  if(file MATCHES "/NativeMessagingHosts/[^/]+\\.json$")
    file(READ "${file}" manifest)
    string(JSON path ERROR_VARIABLE unreadable GET "${manifest}" path)
    if(unreadable OR NOT "${path}" STREQUAL "${program}")
      message(STATUS "Kept (names another install): ${file}")
      continue()
    endif()
  else()
    string(FIND "${file}" "${root}/" at)
    if(NOT at EQUAL 0)
      message(STATUS "Kept (outside ${root}): ${file}")
      continue()
    endif()
  endif()
  message(STATUS "Removing: ${file}")
  file(REMOVE "${file}")
endforeach()

# A folder goes only when it is empty now: one that holds other files stays.
function(remove_if_empty dir)
  file(GLOB left LIST_DIRECTORIES true "${dir}/*")
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}" AND NOT left)
    message(STATUS "Removing: ${dir}/")
    file(REMOVE_RECURSE "${dir}")
  endif()
endfunction()

# The manifest folders the install made: a NativeMessagingHosts folder, and the browser's folder
# it made to hold it. Sorted from the last, a folder comes before the one that holds it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REGEX REPLACE "/$" "" dir "${folder}")
  if(folder MATCHES "/NativeMessagingHosts/$" OR "${folder}NativeMessagingHosts/" IN_LIST folders)
    remove_if_empty("${dir}")
  endif()
endforeach()

foreach(dir "${root}/bin" "${root}/gst-plugins" "${root}")
  remove_if_empty("${dir}")
endforeach()

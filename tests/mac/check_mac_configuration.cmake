# Configures the project for macOS (darwin_configuration/: a toolchain without
# an Apple SDK, so nothing is compiled) and checks what the macOS branch of
# the build gives: every .mm and .cpp file of mac/ in the macOS editor
# library, compiled with ARC and linked with AppKit, WebKit and Foundation;
# the plug-in a VST 3 bundle VaskorOstrilon.vst3 with Contents/MacOS/
# VaskorOstrilon, Contents/Info.plist, Contents/PkgInfo and Contents/Resources.
#   cmake -DCLANG=<path of clang++-22> -DSOURCE_DIR=<project> -DBINARY_DIR=<folder>
#     -P check_mac_configuration.cmake     (the folder is emptied first)
cmake_minimum_required(VERSION 3.25)
if(NOT CLANG OR NOT EXISTS "${CLANG}")
  message(FATAL_ERROR "clang for the macOS configure was not found (scripts/setup.sh installs clang-22)")
endif()
set(here "${CMAKE_CURRENT_LIST_DIR}/darwin_configuration")
file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "Unix Makefiles"
    -DCMAKE_TOOLCHAIN_FILE=${here}/toolchain.cmake -DCMAKE_PROJECT_INCLUDE=${here}/report.cmake
    -DOSTRILON_DARWIN_CLANG=${CLANG}
    -DOSTRILON_TESTS=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "the macOS configure failed")
endif()

set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()
# A file the configure generated (below BINARY_DIR) holds a match of pattern.
function(expect_generated file pattern failure)
  file(READ "${BINARY_DIR}/${file}" content)
  if(NOT content MATCHES "${pattern}")
    set(failures ${failures} "${failure}" PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS "${BINARY_DIR}/mac_configuration.txt" lines)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([a-z]+)=(.*)$" pair "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

# Every source of mac/ is in the library.
file(GLOB mac_sources RELATIVE "${SOURCE_DIR}/mac" "${SOURCE_DIR}/mac/*.mm" "${SOURCE_DIR}/mac/*.cpp")
list(LENGTH mac_sources count)
if(count EQUAL 0)
  fail("no sources found in ${SOURCE_DIR}/mac")
endif()
foreach(source IN LISTS mac_sources)
  if(NOT source IN_LIST sources)
    fail("mac/${source} is not a source of mac_editor_host")
  endif()
endforeach()
foreach(framework AppKit WebKit Foundation)
  if(NOT "-framework ${framework}" IN_LIST links)
    fail("mac_editor_host does not link ${framework}")
  endif()
endforeach()
expect_generated(mac/CMakeFiles/mac_editor_host.dir/flags.make "OBJCXX_FLAGS = [^\n]*-fobjc-arc"
  "the Objective-C++ files are not compiled with ARC")

# The bundle, laid out as a VST 3 bundle on macOS is.
if(NOT bundle MATCHES "/VaskorOstrilon\\.vst3$")
  fail("the bundle is ${bundle}, not VaskorOstrilon.vst3")
endif()
if(NOT file STREQUAL "${bundle}/Contents/MacOS/VaskorOstrilon")
  fail("the module is ${file}, not in Contents/MacOS")
endif()
set(plist "${bundle}/Contents/Info.plist")
if(EXISTS "${plist}")
  file(READ "${plist}" text)
  foreach(entry "CFBundleExecutable</key>\n\t<string>VaskorOstrilon<" "CFBundlePackageType</key>\n\t<string>BNDL<"
                "CFBundleIdentifier</key>\n\t<string>com.vaskor.vst3.VaskorOstrilon<"
                "CFBundleVersion</key>\n\t<string>2.0.0<" "LSMinimumSystemVersion</key>\n\t<string>10.15<")
    string(FIND "${text}" "${entry}" at)
    if(at EQUAL -1)
      string(REPLACE "\n\t" " " shown "${entry}")
      fail("Info.plist lacks ${shown}")
    endif()
  endforeach()
else()
  fail("no ${plist}")
endif()
set(module plugin/CMakeFiles/VaskorOstrilonVst3.dir)
expect_generated(${module}/build.make "make_directory [^\n]*VaskorOstrilon\\.vst3/Contents/Resources"
  "the bundle gets no Contents/Resources")
expect_generated(${module}/build.make "copy_if_different [^\n]*PkgInfo [^\n]*VaskorOstrilon\\.vst3/Contents"
  "the bundle gets no Contents/PkgInfo")
expect_generated(${module}/link.txt " -bundle " "the module is not linked as a loadable bundle")
expect_generated(${module}/link.txt "libmac_editor_host\\.a" "the module does not link the macOS editor library")

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "the macOS configuration falls short:\n  ${shown}")
endif()
message("the macOS configuration lists ${count} sources of mac/, links AppKit, WebKit and Foundation, and lays out ${bundle}")

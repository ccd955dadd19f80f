# Included by the project() call of the macOS configure: once every folder is
# read, writes what the macOS editor library and the bundle target were given,
# for check_mac_configuration.cmake to read.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL file GENERATE
  OUTPUT "${CMAKE_BINARY_DIR}/mac_configuration.txt"
  CONTENT "sources=$<TARGET_PROPERTY:mac_editor_host,SOURCES>
links=$<TARGET_PROPERTY:mac_editor_host,INTERFACE_LINK_LIBRARIES>
bundle=$<TARGET_BUNDLE_DIR:VaskorOstrilonVst3>
file=$<TARGET_FILE:VaskorOstrilonVst3>
")

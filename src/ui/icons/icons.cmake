# Icon tables: Material Icons code points from the font package and our asset name table.
set(ZELVO_ICON_FONT_DIR "/usr/share/fonts-material-design-icons-iconfont" CACHE PATH "Material Icons package folder")
set(ZELVO_ICON_FONT_FILE "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Material Icons font")
set(_icons_scss "${ZELVO_ICON_FONT_DIR}/scss/_variables.scss")
set(_icons_assets "${CMAKE_CURRENT_SOURCE_DIR}/ui/icons/asset_icons.json")
set(_icons_script "${PROJECT_SOURCE_DIR}/tools/iconsgen/iconsgen.py")
set(_icons_out "${CMAKE_CURRENT_BINARY_DIR}/generated/icon_tables.cpp")
if(NOT EXISTS "${_icons_scss}")
  message(FATAL_ERROR "Material Icons code points not found at ${_icons_scss}: run scripts/deps")
endif()
add_custom_command(
  OUTPUT "${_icons_out}"
  COMMAND Python3::Interpreter "${_icons_script}" --scss "${_icons_scss}" --assets "${_icons_assets}" --out "${_icons_out}"
  DEPENDS "${_icons_scss}" "${_icons_assets}" "${_icons_script}"
  COMMENT "Generating icon tables"
  VERBATIM)
list(APPEND core_sources "${_icons_out}")
set_source_files_properties("${_icons_out}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/ui/icons/icon_set.cpp"
  PROPERTIES COMPILE_DEFINITIONS "ZELVO_ICON_FONT_FILE=\"${ZELVO_ICON_FONT_FILE}\"" SKIP_UNITY_BUILD_INCLUSION ON)

# The screens' own text faces: the regional Noto Sans CJK faces cut down to the characters of the
# program's texts (tools/uifonts). Without fontTools the program uses the whole faces.
set(ZELVO_CJK_REGULAR "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" CACHE FILEPATH "Noto Sans CJK regular")
set(ZELVO_CJK_BOLD "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc" CACHE FILEPATH "Noto Sans CJK bold")
set(ZELVO_UI_FONT_DIR "${PROJECT_BINARY_DIR}/share/zelvo/fonts")
set(_uifonts_python "")
foreach(candidate IN ITEMS "${Python3_EXECUTABLE}" /usr/bin/python3)
  if(NOT _uifonts_python AND EXISTS "${candidate}")
    execute_process(COMMAND "${candidate}" -c "import fontTools.subset" RESULT_VARIABLE _uifonts_rc
                    OUTPUT_QUIET ERROR_QUIET)
    if(_uifonts_rc EQUAL 0)
      set(_uifonts_python "${candidate}")
    endif()
  endif()
endforeach()
if(_uifonts_python AND EXISTS "${ZELVO_CJK_REGULAR}" AND EXISTS "${ZELVO_CJK_BOLD}")
  set(_uifonts_outputs "")
  foreach(region IN ITEMS SC TC HK)
    foreach(style IN ITEMS Regular Bold)
      list(APPEND _uifonts_outputs "${ZELVO_UI_FONT_DIR}/ZelvoUI${region}-${style}.otf")
    endforeach()
  endforeach()
  file(GLOB_RECURSE _uifonts_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_custom_command(
    OUTPUT ${_uifonts_outputs}
    COMMAND "${_uifonts_python}" "${PROJECT_SOURCE_DIR}/tools/uifonts/uifonts.py" --regular "${ZELVO_CJK_REGULAR}"
            --bold "${ZELVO_CJK_BOLD}" --texts "${_msg_data_dir}" --sources "${CMAKE_CURRENT_SOURCE_DIR}"
            --out "${ZELVO_UI_FONT_DIR}"
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/uifonts/uifonts.py" ${_msg_data} ${_uifonts_sources}
    COMMENT "Cutting the screens' text faces"
    VERBATIM)
  add_custom_target(zelvo_ui_fonts ALL DEPENDS ${_uifonts_outputs})
  install(FILES ${_uifonts_outputs} DESTINATION share/zelvo/fonts)
else()
  message(STATUS "fontTools or Noto Sans CJK not found: the screens use the whole CJK faces")
endif()
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/ui/theme/ui_fonts.cpp"
  PROPERTIES COMPILE_DEFINITIONS "ZELVO_UI_FONT_DIR=\"${ZELVO_UI_FONT_DIR}\"" SKIP_UNITY_BUILD_INCLUSION ON)

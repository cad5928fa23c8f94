# Message tables and the S accessors, generated from the per-locale data files.
set(_msg_data_dir "${CMAKE_CURRENT_SOURCE_DIR}/generated/data")
set(_msg_script "${PROJECT_SOURCE_DIR}/tools/msggen/msggen.py")
set(_msg_out "${CMAKE_CURRENT_BINARY_DIR}/generated")
file(GLOB _msg_data CONFIGURE_DEPENDS "${_msg_data_dir}/*.json")
set(_msg_outputs
  "${_msg_out}/s.h"
  "${_msg_out}/s.cpp"
  "${_msg_out}/message_tables.cpp"
  "${_msg_out}/s_accessor_list.h")
add_custom_command(
  OUTPUT ${_msg_outputs}
  COMMAND Python3::Interpreter "${_msg_script}" --data "${_msg_data_dir}" --out "${_msg_out}"
  DEPENDS ${_msg_data} "${_msg_script}"
  COMMENT "Generating message tables"
  VERBATIM)
list(APPEND core_sources ${_msg_outputs})

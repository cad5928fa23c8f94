# Collects the sources of a list of folders below src/ (recursively, new files picked up on build).
function(zelvo_collect_sources out)
  set(result "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp"
      "${PROJECT_SOURCE_DIR}/src/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The precompiled header also puts the task mark (utils/task_nodiscard.h) first; without one the
# mark is included by hand.
function(zelvo_pch target)
  if(ZELVO_PCH)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src/pch.h")
  else()
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/src/utils/task_nodiscard.h>")
  endif()
endfunction()

# The same precompiled header as another target of identical compile flags, built once.
function(zelvo_pch_reuse target from)
  if(ZELVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  else()
    zelvo_pch(${target})
  endif()
endfunction()

# The first target of a group makes the precompiled header and the others reuse it (their compile
# flags must be the same); `group` names the caller's variable that holds the first target.
macro(zelvo_pch_group group target)
  if(NOT ${group})
    set(${group} ${target})
    zelvo_pch(${target})
  else()
    zelvo_pch_reuse(${target} ${${group}})
  endif()
endmacro()

# Sets moc to the given program for every AUTOMOC target of a folder and the folders below it.
function(zelvo_lean_moc dir moc)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE "${moc}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    zelvo_lean_moc("${d}" "${moc}")
  endforeach()
endfunction()

# tmb_slot_layout(<target> <source>...): the Z80 cores in these units of a
# GBA target get their unprefixed handlers at fixed offsets (tools/slotlayout),
# through the tool as the target's compiler launcher. Without the tool
# (TMB_SLOTLAYOUT unset) they keep their handler table.
function(tmb_slot_layout target)
  if(NOT TMB_SLOTLAYOUT)
    return()
  endif()
  # A new tool lays the cores out again.
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_DEFINITIONS Z80_SLOTS OBJECT_DEPENDS ${TMB_SLOTLAYOUT})
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)  # ccache from the environment
  set(command ${TMB_SLOTLAYOUT} --cc)
  if(launcher)
    list(APPEND command ${launcher})
  endif()
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${command}")
endfunction()

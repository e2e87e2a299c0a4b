# The machine's sources, for the host library and the image build. The image
# adds the core's unit (spectrum_core.cpp); both add the generated tables.
set(TMB_MACHINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ay_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/edge_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/load_typing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_screen_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_writes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer_slot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/rom_load_trap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/rom_save_trap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/tape_deck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/tape_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape/tape_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp)

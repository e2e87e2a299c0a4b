# The front end's game loading sources, for the host library below and the image build.
set(TMB_FRONTEND_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cheats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exit_to_pogoshell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pogo_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_selector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packed_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_tape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_loaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_renderer.cpp)

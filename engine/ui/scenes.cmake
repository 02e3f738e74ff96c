# Drawing the control tree (the default style, the "images\" pictures) is part
# of orv_ui. Scenes, input routing and scene effects build on the game host's
# scene contract: orv_scenes.
target_sources(orv_ui PRIVATE
  default_style.cpp
  ui_draw.cpp
  ui_pictures.cpp)

if(EXISTS ${CMAKE_SOURCE_DIR}/engine/host/CMakeLists.txt AND (NOT ORV_MODULES OR "host" IN_LIST ORV_MODULES))
  orv_library(orv_scenes
    SOURCES
      modal_stack.cpp
      scene_effect_base.cpp
      show_window_effect.cpp
      transition_effect.cpp
      ui_dump.cpp
      ui_input.cpp
      ui_scene.cpp
      virtual_keys.cpp
    DEPS orv_ui orv_host orv_render orv_script orv_events orv_core)
endif()

# Scenes, input routing, scene effects and the interface's drawing. The GL
# tests draw on the real back end, headless (softpipe: llvmpipe's JIT and the
# sanitizers' slow unwinder can deadlock).
if(TARGET orv_scenes OR (EXISTS ${CMAKE_SOURCE_DIR}/engine/host/CMakeLists.txt
                         AND (NOT ORV_MODULES OR "host" IN_LIST ORV_MODULES)))
  orv_test(ui_scene_test
    SOURCES
      lock_order_test.cpp
      modal_effects_test.cpp
      scene_routing_test.cpp
      ui_dump_test.cpp
      virtual_keys_test.cpp
    DEPS orv_scenes orv_host)

  if(TARGET orv_platform_gl AND TARGET orv_fonts)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ORV_UI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
    orv_test(ui_gl_test
      SOURCES
        default_style_gl_test.cpp
        draw_control_gl_test.cpp
        effects_gl_test.cpp
        gl_ui_support.cpp
      DEPS orv_scenes orv_platform_gl orv_fonts PkgConfig::ORV_UI_TEST_PNG
      ENV "SDL_VIDEODRIVER=offscreen" "GALLIUM_DRIVER=softpipe")
  endif()
endif()

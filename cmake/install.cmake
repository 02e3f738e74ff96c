# What `cmake --install` puts under the prefix, in two components: "game" (the game,
# its data and tools, the desktop entry, icons, AppStream entry and manual pages) and
# "lobbyd" (the lobby server with its systemd unit). The folders are one level under the
# prefix, not taken from GNUInstallDirs: the game finds its data as ../share/orvandel
# from the folder of its own executable.

set(orv_bin bin)
# The game and its tools: bin/, or games/ as Debian keeps games (make package).
set(ORV_GAMES_DIR bin CACHE STRING "Folder of the game and its tools under the prefix")
set(orv_share share)
set(orv_data ${orv_share}/orvandel)
set(orv_app_id org.orvandel.orvandel)
set(orv_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(orv_generated ${CMAKE_BINARY_DIR}/packaging)
# Where the systemd unit goes, under the prefix or as an absolute folder.
set(ORV_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Folder of the lobby server's systemd unit")

# The release's date (AppStream, the changelog, the manual pages' footer) in the forms
# each of them asks for.
execute_process(COMMAND date -u -d ${ORV_RELEASE_DATE} +%s
                OUTPUT_VARIABLE orv_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d ${ORV_RELEASE_DATE}
                OUTPUT_VARIABLE ORV_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# ---- programs ------------------------------------------------------------------------
foreach(program orvandel orvandel-ctl orvandel-duel orvandel-picture orvandel-mkfont)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${ORV_GAMES_DIR} COMPONENT game)
  endif()
endforeach()
if(TARGET orvandel-lobbyd)
  install(TARGETS orvandel-lobbyd RUNTIME DESTINATION ${orv_bin} COMPONENT lobbyd)
endif()

# ---- the game's data: everything under data/ but what a run leaves there ------------
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${orv_data} COMPONENT game
        PATTERN writetest EXCLUDE
        PATTERN "*.log" EXCLUDE
        PATTERN "texman*.txt" EXCLUDE
        PATTERN server.cfg EXCLUDE
        PATTERN Orvandel EXCLUDE
        PATTERN Inf EXCLUDE
        PATTERN capture EXCLUDE)

# ---- desktop entry, icon, AppStream entry --------------------------------------------
install(FILES ${orv_packaging}/${orv_app_id}.desktop DESTINATION ${orv_share}/applications
        COMPONENT game)
foreach(size 48 64 128 256)
  install(FILES ${orv_packaging}/icons/orvandel-${size}.png
          DESTINATION ${orv_share}/icons/hicolor/${size}x${size}/apps
          RENAME orvandel.png COMPONENT game)
endforeach()
install(FILES ${orv_packaging}/icons/orvandel.svg
        DESTINATION ${orv_share}/icons/hicolor/scalable/apps COMPONENT game)
configure_file(${orv_packaging}/${orv_app_id}.metainfo.xml.in
               ${orv_generated}/${orv_app_id}.metainfo.xml @ONLY)
install(FILES ${orv_generated}/${orv_app_id}.metainfo.xml DESTINATION ${orv_share}/metainfo
        COMPONENT game)

# ---- manual pages, from their scdoc sources ------------------------------------------
find_program(ORV_SCDOC scdoc)
set(orv_man_pages orvandel.6 orvandel-ctl.1 orvandel-duel.1 orvandel-picture.1
                  orvandel-mkfont.1 orvandel-lobbyd.8)
if(ORV_SCDOC)
  set(orv_man_outputs "")
  foreach(page IN LISTS orv_man_pages)
    string(REGEX MATCH "[0-9]$" section ${page})
    set(source ${orv_generated}/man/${page}.scd)
    set(output ${orv_generated}/man/${page}.gz)
    configure_file(${orv_packaging}/man/${page}.scd.in ${source} @ONLY)
    # The footer's date is the release's, and gzip stores no name or time: the same
    # sources give the same bytes.
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${orv_release_epoch}
              sh -c "'${ORV_SCDOC}' < '${source}' | gzip -9n > '${output}'"
      DEPENDS ${source}
      COMMENT "Manual page ${page}"
      VERBATIM)
    list(APPEND orv_man_outputs ${output})
    string(REGEX REPLACE "\\.[0-9]$" "" program ${page})
    if(program STREQUAL "orvandel-lobbyd")
      set(component lobbyd)
    else()
      set(component game)
    endif()
    if(TARGET ${program})
      install(FILES ${output} DESTINATION ${orv_share}/man/man${section} COMPONENT ${component})
    endif()
  endforeach()
  add_custom_target(orv_man_pages ALL DEPENDS ${orv_man_outputs})
else()
  message(WARNING "scdoc not found (scripts/install-deps): the manual pages are not built")
endif()

# ---- the lobby server's systemd unit -------------------------------------------------
# The unit names the server by its absolute path, known only at install time (the prefix
# given to cmake --install; /usr for the packages), so it is written then.
if(TARGET orvandel-lobbyd)
  if(IS_ABSOLUTE ${ORV_SYSTEMD_UNIT_DIR})
    set(orv_unit_dir "${ORV_SYSTEMD_UNIT_DIR}")
  else()
    set(orv_unit_dir "\${CMAKE_INSTALL_PREFIX}/${ORV_SYSTEMD_UNIT_DIR}")
  endif()
  install(CODE "
    file(READ \"${orv_packaging}/orvandel-lobbyd.service.in\" unit)
    string(REPLACE \"@ORV_BIN_PATH@\" \"\${CMAKE_INSTALL_PREFIX}/${orv_bin}\" unit \"\${unit}\")
    file(WRITE \"${orv_generated}/unit/orvandel-lobbyd.service\" \"\${unit}\")
    file(INSTALL DESTINATION \"${orv_unit_dir}\" TYPE FILE
         FILES \"${orv_generated}/unit/orvandel-lobbyd.service\")
  " COMPONENT lobbyd)
endif()

# ---- documentation: the README, the licences and the changelog of each package -------
configure_file(${orv_packaging}/debian/changelog.in ${orv_generated}/changelog @ONLY)
add_custom_command(
  OUTPUT ${orv_generated}/changelog.gz
  COMMAND sh -c "gzip -9n < '${orv_generated}/changelog' > '${orv_generated}/changelog.gz'"
  DEPENDS ${orv_generated}/changelog
  VERBATIM)
add_custom_target(orv_changelog ALL DEPENDS ${orv_generated}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${orv_packaging}/copyright
              ${orv_generated}/changelog.gz
        DESTINATION ${orv_share}/doc/orvandel COMPONENT game)
if(TARGET orvandel-lobbyd)
  install(FILES ${orv_packaging}/copyright ${orv_generated}/changelog.gz
          DESTINATION ${orv_share}/doc/orvandel-lobbyd COMPONENT lobbyd)
endif()

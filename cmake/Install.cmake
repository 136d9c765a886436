# cmake --install: the program, the engine library and the tools under the
# prefix, the assets in PREFIX/share/velmora (where the installed program
# finds them, relative to itself), and the desktop's files: the entry, the
# icon and the MIME types of ".pgn" and ".pgi".
include(GNUInstallDirs)

set(velmora_programs velmora-uci velmora-pgn velmora-book)
if(TARGET Velmora)
  list(PREPEND velmora_programs Velmora)
endif()
foreach(program IN LISTS velmora_programs)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS engine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY "${VELMORA_ASSETS}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)

if(TARGET Velmora)
  set(desktop "${CMAKE_SOURCE_DIR}/gui/platform/desktop")
  install(FILES "${desktop}/velmora.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES "${VELMORA_ASSETS}/icons/velmora.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
  install(FILES "${VELMORA_ASSETS}/icons/velmora.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps OPTIONAL)
  # The entry names the program by its full installed path, which is only
  # known when the install runs (cmake --install --prefix may differ from the
  # configured prefix).
  set(VELMORA_BINDIR "${CMAKE_INSTALL_BINDIR}")
  set(VELMORA_DATADIR "${CMAKE_INSTALL_DATADIR}")
  string(CONFIGURE [[
    set(bin "${CMAKE_INSTALL_PREFIX}/@VELMORA_BINDIR@/Velmora")
    file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@VELMORA_DATADIR@/applications/velmora.desktop"
"[Desktop Entry]
Type=Application
Name=Velmora
GenericName=Chess
Comment=Play, analyse and keep chess games
Exec=\"${bin}\" %f
TryExec=${bin}
Icon=velmora
Terminal=false
Categories=Game;BoardGame;
MimeType=application/x-chess-pgn;application/x-velmora-pgn-index;
")
    message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@VELMORA_DATADIR@/applications/velmora.desktop")
  ]] desktop_entry_code @ONLY)
  install(CODE "${desktop_entry_code}")
endif()

# The programs' manual pages, compressed as Debian keeps them, each installed with its program's
# component (the app's, or the demo stand-in's "demo").
function(marlune_manual_page source component)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/man/${name})
  configure_file(${source} ${copy} COPYONLY)
  add_custom_command(OUTPUT ${copy}.gz COMMAND gzip -9nkf ${copy} DEPENDS ${copy})
  add_custom_target(manual_page_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

marlune_manual_page(app/desktop/marlune.1 Unspecified)
marlune_manual_page(tools/devserver/marlune-devserver.1 demo)

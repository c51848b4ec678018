# The Linux install: the program under bin/, its launcher, its icon in the hicolor theme (drawn by
# tools/artwork) and its AppStream metadata. `cpack -G DEB` packs the same files as a Debian package
# whose dependencies dpkg-shlibdeps computes from the program.
include(GNUInstallDirs)

set(ULOVANT_APP_ID br.com.ulovant.admin) # the launcher's, the metadata's and the icon's name
set(ULOVANT_LINUX_FILES ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS ulovant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ULOVANT_LINUX_FILES}/${ULOVANT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ULOVANT_LINUX_FILES}/${ULOVANT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/assets/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The Material Icons font is compiled into the program; its licence travels with it.
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/fonts/LICENSE-MaterialIcons.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ulovant)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulovant)
set(CPACK_PACKAGE_VENDOR UloVant)
set(CPACK_PACKAGE_CONTACT "Equipe UloVant <desenvolvimento@ulovant.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administração das vagas de estacionamento UloVant")
# One line of the package's description per line here, as Debian wants them under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
Programa de administração das operadoras de estacionamento do serviço de
reservas UloVant: entra com e-mail e senha, mostra as vagas de cada
estacionamento em uma grade colorida pelo tipo de vaga e envia ao servidor as
alterações feitas nelas.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://ulovant.com.br)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qtkeychain opens the Secret Service library by name at run time, so dpkg-shlibdeps cannot see
# it; a Secret Service (or KWallet) must run for the login to keep its token.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libsecret-1-0)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
include(CPack)

# The Debian packages, made by CPack from the install components (make package):
# orvandel (component game) and orvandel-lobbyd (component lobbyd). Their dependencies
# come from the libraries the programs really link (dpkg-shlibdeps).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvandel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvandel developers")
set(CPACK_PACKAGE_CONTACT ${ORV_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install scripts see the real prefix (/usr), so the systemd unit names the real path.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game lobbyd)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORV_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME orvandel)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "fantasy card-duel game of mages and magic towers
Two mages duel, each behind a magic tower, with five spell books (Fire, Ice,
Nature, Death, Craft) and a power for each book that grows every turn. A move
plays one card: a creature or building on one of the mage's two defence lines,
a spell, an enchantment on the tower, or a better tower; then the mage's units
attack.
.
Play a campaign of missions with a hero who gains rewards, duel the computer
at four levels, play a friend at the same computer, or meet other players
online through a lobby server (package orvandel-lobbyd).
.
The package holds the game, its data and its tools for control files, duel
records and pictures.")

set(CPACK_DEBIAN_LOBBYD_PACKAGE_NAME orvandel-lobbyd)
set(CPACK_DEBIAN_LOBBYD_PACKAGE_SECTION net)
set(CPACK_COMPONENT_LOBBYD_DESCRIPTION
    "lobby server for the Orvandel card-duel game
Players of Orvandel meet in a lobby run by this server: they log in with an
account, chat, propose duels and play them online. The server deals every
duel, checks every move, and keeps the accounts, their levels and the finished
duels in SQLite.
.
The package runs the server as a systemd service with a user of its own and
few rights; its data folder is made on the first start.")
set(CPACK_DEBIAN_LOBBYD_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/orvandel-lobbyd/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/orvandel-lobbyd/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/orvandel-lobbyd/postrm)
set(CPACK_DEBIAN_LOBBYD_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

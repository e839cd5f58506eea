# Read by cpack once for each package it makes: the .deb installs under /usr, where the program
# lands on the PATH and its manual page where man looks.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

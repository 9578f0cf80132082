# Read by cpack when it packs: a Debian package whose library dependencies could not be worked out would
# install and then fail to start, so without dpkg-shlibdeps (dpkg-dev) nothing is packed.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(HR_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT HR_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (from dpkg-dev) is missing, so the package's library dependencies "
                        "cannot be worked out: install dpkg-dev (scripts/package.sh does)")
  endif()
endif()

# Run by CPack on the staged install before it builds the Debian package: the program moves from
# usr/bin to usr/games, where Debian keeps games.
file(GLOB_RECURSE busbay_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/busbay")
foreach(program ${busbay_programs})
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(usr "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${program}" "${usr}/games/busbay")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endforeach()

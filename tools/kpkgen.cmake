# The king-and-pawn bitbases are solved at build time and written next to the
# engine, which loads them from its own directory.
set(KPK_FILES ${CMAKE_BINARY_DIR}/kpk-w.bit ${CMAKE_BINARY_DIR}/kpk-b.bit)
add_custom_command(
  OUTPUT ${KPK_FILES}
  COMMAND tovrel-kpkgen ${CMAKE_BINARY_DIR}
  DEPENDS tovrel-kpkgen
  COMMENT "Solving king and pawn against king")
add_custom_target(kpk_bitbases ALL DEPENDS ${KPK_FILES})

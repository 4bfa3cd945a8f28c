# vaultwick_add_version_resource(TARGET DESCRIPTION): gives a Windows program the version
# record of the project version (major.minor.release.build, the build being the fourth
# component the update client compares), compiled by the resource compiler into TARGET.
# Does nothing on other systems, where the version is compiled in (vaultwick/version.h).
function(vaultwick_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(vw_rc_description "${description}")
  set(vw_rc_internal_name "${output_name}")
  set(vw_rc_file_name "${output_name}${CMAKE_EXECUTABLE_SUFFIX}")
  set(rc_file ${CMAKE_BINARY_DIR}/generated/version-resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
endfunction()

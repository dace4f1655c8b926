# tb_expose_headers(TARGET [HEADERS h...]) gives a target an include folder that holds only the
# headers of its own source folder (or the listed ones), reachable by their path from the source
# root ("engine/core/Node.h"). A file can then include only the headers of its own target and of
# the targets that target links, so an include that points up the layers fails to compile.
# The folder holds links to the sources, so an edited header needs no copy step.
function(tb_expose_headers target)
  cmake_parse_arguments(H "" "" "HEADERS" ${ARGN})
  if(H_HEADERS)
    list(TRANSFORM H_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(headers ${H_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  tb_stage_headers(${target} "${headers}" stage)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${stage})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${stage})
  else()
    target_include_directories(${target} PUBLIC ${stage})
  endif()
endfunction()

# tb_stage_headers(NAME HEADERS OUT): links HEADERS into a fresh folder for NAME under their path
# from the source root and returns the folder in OUT.
function(tb_stage_headers name headers out)
  set(stage ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${stage})
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(dir ${stage}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${stage}/${rel} SYMBOLIC)
  endforeach()
  set(${out} ${stage} PARENT_SCOPE)
endfunction()

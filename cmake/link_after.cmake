# pelko_link_after(<target> <producer> <file>): links <target> only once the
# target <producer> has written <file>, and again whenever <file> changes.
#
# Ninja waits for the file at the link step alone, so the target's sources
# compile while the producer is still being built. Make knows only the files
# of the target it is building: a file another target writes is "no rule to
# make" unless that whole target is built first, so there the target waits
# for the producer.
function(pelko_link_after target producer file)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    add_dependencies(${target} ${producer})
  endif()
endfunction()

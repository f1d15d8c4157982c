# Third-party libraries that every program links from their static archives.
# As shared libraries they cost each start the mapping of their files and the
# binding of their symbols before main; linked in, their relocations are the
# program's own, packed and resolved at link time.

# Boost's filesystem and regular expressions (the regex archive leaves its ICU
# part out unless the ICU matchers are used, and they are not).
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost REQUIRED COMPONENTS filesystem regex)

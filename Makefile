# Commands for a new user:
#   make run    - optimised library and sample host in build/release, one bundled example
#                 tessellated into an OBJ file (EXAMPLE=examples/<name>.txt picks another,
#                 TOLERANCE=<chord tolerance in the scaled units> another tolerance)
#   make test   - sanitizer build in build/test, every test with CTest
#   make bench  - optimised build in build/release, every benchmark
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/bicubic_hole.txt
# The bundled examples are about 1000 units across once scaled: 1 is a chord tolerance of
# a thousandth of their size.
TOLERANCE ?= 1
OBJ ?= build/$(notdir $(basename $(EXAMPLE))).obj

.PHONY: run test bench release clean

run:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLQA_BENCH=ON -DZOLQA_TESTS=OFF
	cmake --build build/release -j$(JOBS) --target zolqa_tess
	build/release/zolqa_tess --tolerance $(TOLERANCE) $(EXAMPLE) $(OBJ)

test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZOLQA_SANITIZE=ON
	cmake --build build/test -j$(JOBS)
	ctest --test-dir build/test --output-on-failure -j$(JOBS)

release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLQA_BENCH=ON -DZOLQA_TESTS=OFF
	cmake --build build/release -j$(JOBS)

bench: release
	@set -e; for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build

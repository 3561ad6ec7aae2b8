"""The suite expects the neutral locale: metric units, no digit grouping."""
import os

# Read when the module builds its default locale, on the first substitution.
os.environ["LC_ALL"] = "C.UTF-8"

// ostrilon_parameter_control

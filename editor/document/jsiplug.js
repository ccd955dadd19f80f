// jsiplug
